// The application origin (e.g. example://app/): scheme registration and the handler that serves the
// embedded UI document from Qt resources.
#pragma once

#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace shell {

struct AppOrigin {
    QString scheme;
    QString host;

    QUrl url(const QString& path = "/") const;
    // True only for this exact scheme and host: the document the executable itself serves.
    bool matches(const QUrl& url) const;
};

// Must run before the QApplication exists.
void register_app_scheme(const AppOrigin& origin);

// Serves files under resource_root; a missing path falls back to path + ".html", then to the entry.
class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    AppSchemeHandler(AppOrigin origin, QString resource_root, QString entry, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // The resource path a request path resolves to (empty when nothing can be served).
    QString resolve(const QString& request_path) const;

private:
    AppOrigin origin_;
    QString root_;
    QString entry_;
};

} // namespace shell
