// A window like the app's (same Qt WebEngine, same size, on top) that shows one local page given on the
// command line, granting it the microphone: the floor the app's own cost is compared with.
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
        std::fprintf(stderr, "usage: %s PAGE.html\n", argv[0]);
        return 2;
    }
    shell::draw_scene_in_software_without_gpu();
    QWebEngineView view;
    QWebEnginePage* page = view.page();
    // Only the page this program was told to open is granted the microphone, and nothing else.
    const QUrl own = QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1]));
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
