// Saves the app document's downloads into the user's download folder.
#include "downloads.h"

#include "app_scheme.h"
#include "download_name.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace shell {

namespace {

// Only what the app's own document generated: a blob of its origin, inline data, or its own files.
bool is_app_download(const QWebEngineDownloadRequest* request, const AppOrigin& origin) {
    // The page showing now must be the app's own, whatever address the download has.
    const QWebEnginePage* page = request->page();
    if (!page || !origin.matches(page->url()))
        return false;
    const QUrl url = request->url();
    if (url.scheme() == QLatin1String("blob"))
        return origin.matches(QUrl(url.path()));
    return url.scheme() == QLatin1String("data") || origin.matches(url);
}

} // namespace

// The origin is copied into the handler, which lives as long as the profile and may outlast the
// caller's reference.
void save_downloads_to_user_folder(QWebEngineProfile* profile, const AppOrigin& origin) {
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [origin](QWebEngineDownloadRequest* request) {
                         if (!is_app_download(request, origin)) {
                             request->cancel();
                             return;
                         }
                         QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
                         if (folder.isEmpty())
                             folder = QDir::homePath();
                         // The platform may name a folder that does not exist yet; mkpath leaves
                         // an existing one alone.
                         QDir().mkpath(folder);
                         // The suggested name can come from the page, so it is made safe before it
                         // is joined to the folder. The path found is then split again because the
                         // request takes folder and name separately.
                         const QString name = base::safe_download_name(request->suggestedFileName());
                         const QFileInfo target(base::unused_download_path(folder, name));
                         request->setDownloadDirectory(target.absolutePath());
                         request->setDownloadFileName(target.fileName());
                         // Accepting comes last, since folder and name can no longer be changed
                         // once the download is accepted.
                         request->accept();
                     });
}

} // namespace shell
