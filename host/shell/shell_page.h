// The web page of a shell window: every permission refused (no page captures anything), and no browser
// windows or navigations away from the app inside the application.
#pragma once

#include "app_scheme.h"

#include <QWebEnginePage>
#include <functional>

namespace shell {

class ShellPage : public QWebEnginePage {
    Q_OBJECT
public:
    // open_external hands an http(s) address to the system's default handler.
    ShellPage(QWebEngineProfile* profile, AppOrigin origin, bool trusted_window,
              std::function<void(const QUrl&)> open_external, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;

private:
    void on_permission(const QUrl& origin, Feature feature);

    AppOrigin origin_;
    bool trusted_window_;
    std::function<void(const QUrl&)> open_external_;
};

} // namespace shell
