// The web page of a shell window.
#include "shell_page.h"

#include <QWebEngineNewWindowRequest>

namespace shell {

namespace {
bool is_web_address(const QUrl& url) {
    return url.scheme() == "http" || url.scheme() == "https";
}
} // namespace

ShellPage::ShellPage(QWebEngineProfile* profile, AppOrigin origin, bool trusted_window,
                     std::function<void(const QUrl&)> open_external, QObject* parent)
    : QWebEnginePage(profile, parent), origin_(std::move(origin)), trusted_window_(trusted_window),
      open_external_(std::move(open_external)) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &ShellPage::on_permission);
    // A window the page tries to open never becomes a browser window inside the app.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        if (is_web_address(request.requestedUrl()) && open_external_)
            open_external_(request.requestedUrl());
    });
}

// The host captures the microphone itself; no page, not even the app's own, opens a camera, a microphone
// or the screen, or gets any other permission.
void ShellPage::on_permission(const QUrl& origin, Feature feature) {
    setFeaturePermission(origin, feature, PermissionDeniedByUser);
}

bool ShellPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
    if (!is_main_frame || origin_.matches(url))
        return QWebEnginePage::acceptNavigationRequest(url, type, is_main_frame);
    // Leaving the app's document would strand the user in a window with no way back. Links the document
    // means to open go through the link opener; anything else (a plain link, a script, a form, a dropped
    // file) is refused.
    Q_UNUSED(type);
    return false;
}

} // namespace shell
