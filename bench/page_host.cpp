// A window like the app's (same Qt WebEngine, same size, on top) that shows one local page given on the
// command line, granting it the microphone: the price of a page, which the app's own cost is compared with.
#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "scene_renderer.h"

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PAGE.html[?QUERY]\n", argv[0]);
        return 2;
    }
    shell::draw_scene_in_software_without_gpu();
    QWebEngineView view;
    QWebEnginePage* page = view.page();
    // The query picks what one page does (the floor page's ?paint=yes).
    const QString arg = QString::fromLocal8Bit(argv[1]);
    const qsizetype query = arg.indexOf(u'?');
    QUrl own = QUrl::fromLocalFile(query < 0 ? arg : arg.left(query));
    if (query >= 0)
        own.setQuery(arg.mid(query + 1));
    // Only the page this program was told to open is granted the microphone, and nothing else.
    QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                     [page, own](const QUrl& origin, QWebEnginePage::Feature feature) {
                         const bool granted =
                             feature == QWebEnginePage::MediaAudioCapture && page->url() == own;
                         page->setFeaturePermission(origin, feature,
                                                    granted ? QWebEnginePage::PermissionGrantedByUser
                                                            : QWebEnginePage::PermissionDeniedByUser);
                     });
    view.setWindowTitle("Murmelo bench page");
    view.setWindowFlag(Qt::WindowStaysOnTopHint);
    view.resize(420, 620);
    view.load(own);
    view.show();
    return app.exec();
}
