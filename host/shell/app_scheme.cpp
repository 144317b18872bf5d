// Serving the embedded UI document from the application origin.
#include "app_scheme.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace shell {

QUrl AppOrigin::url(const QString& path) const {
    QUrl u;
    u.setScheme(scheme);
    u.setHost(host);
    u.setPath(path);
    return u;
}

bool AppOrigin::matches(const QUrl& url) const {
    return url.scheme() == scheme && url.host() == host && url.port() == -1 && url.userInfo().isEmpty();
}

void register_app_scheme(const AppOrigin& origin) {
    QWebEngineUrlScheme scheme(origin.scheme.toUtf8());
    // A host-based, secure origin: web storage persists per origin and the microphone needs a secure
    // context; CORS is what lets module scripts load from it.
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    // LocalScheme keeps pages of ordinary web schemes from loading these resources;
    // LocalAccessAllowed is what then lets a document of this scheme load them.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                    QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

namespace {

QByteArray mime_type(const QString& path) {
    static const QHash<QString, QByteArray> types{
        {"html", "text/html;charset=utf-8"},
        {"js", "text/javascript;charset=utf-8"},
        {"mjs", "text/javascript;charset=utf-8"},
        {"css", "text/css;charset=utf-8"},
        {"json", "application/json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"ico", "image/x-icon"},
        {"wav", "audio/wav"},
        {"woff2", "font/woff2"},
        {"txt", "text/plain;charset=utf-8"},
    };
    // Only the text after the last dot counts, in any case: "app.min.JS" is looked up as "js".
    return types.value(QFileInfo(path).suffix().toLower(), "application/octet-stream");
}

bool is_file(const QString& resource) {
    QFileInfo info(resource);
    return info.exists() && info.isFile();
}

} // namespace

AppSchemeHandler::AppSchemeHandler(AppOrigin origin, QString resource_root, QString entry, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), origin_(std::move(origin)), root_(std::move(resource_root)),
      entry_(std::move(entry)) {}

// For "/settings" this tries "settings", then "settings.html", then the entry, so a client-side
// route still loads the document. A missing script or image also gets the entry instead of an
// error. The result is empty only when the entry itself is not a file.
QString AppSchemeHandler::resolve(const QString& request_path) const {
    // cleanPath of an absolute path cannot climb above the root.
    QString path = QDir::cleanPath("/" + request_path).mid(1);
    if (path.isEmpty())
        path = entry_;
    for (const QString& candidate : {path, path + ".html", entry_}) {
        QString resource = root_ + "/" + candidate;
        if (is_file(resource))
            return resource;
    }
    return {};
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (!origin_.matches(url)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // path() leaves out the query and fragment, so "/app.js?v=2" serves "app.js".
    const QString resource = resolve(url.path());
    QFile file(resource);
    if (resource.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The reply is read after this function returns, so the buffer belongs to the job and goes
    // with it. The type comes from the resolved file, which gives "/settings" the type of
    // "settings.html".
    auto* buffer = new QBuffer(job);
    buffer->setData(file.readAll());
    job->reply(mime_type(resource), buffer);
}

} // namespace shell
