// The desktop shell's application.
#include "shell_app.h"
#include "background_switches.h"

#include "browser_habits.h"
#include "display_platform.h"
#include "downloads.h"
#include "error_text.h"
#include "fatal.h"
#include "inherited_handles.h"
#include "link_opener.h"
#include "log_rules.h"
#include "quit_on_terminate.h"
#include "render_recovery.h"
#include "scene_renderer.h"
#include "shell_page.h"
#include "single_instance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace shell {

namespace {

QString read_resource(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

ShellApp::ShellApp(AppContext context, SingleInstance& instance)
    : context_(std::move(context)), instance_(instance),
      executable_(QCoreApplication::applicationFilePath()) {
    dispatcher_.set_permission(context_.permission);
    dispatcher_.add_operation("plugin:app|version",
                              [this](const CallContext&, const nlohmann::json&, Respond respond) {
                                  respond(true, context_.version.toStdString());
                              });
    dispatcher_.add_operation("plugin:app|identifier",
                              [this](const CallContext&, const nlohmann::json&, Respond respond) {
                                  respond(true, context_.identifier.toStdString());
                              });
    dispatcher_.add_operation("plugin:resources|close",
                              [this](const CallContext&, const nlohmann::json& args, Respond respond) {
                                  auto rid = args.find("rid");
                                  if (rid == args.end() || !rid->is_number_integer()) {
                                      respond(false, base::error_text::missing_key("rid", "close"));
                                      return;
                                  }
                                  if (resources_.erase(rid->get<std::int64_t>()) == 0)
                                      respond(false, base::error_text::invalid_resource(rid->dump()));
                                  else
                                      respond(true, nullptr);
                              });
    // qwebchannel.js comes from Qt's own resources; the bootstrap opens the one shared connection.
    page_scripts_ << read_resource(":/qtwebchannel/qwebchannel.js")
                  << read_resource(":/shell/ipc_bootstrap.js");
}

ShellApp::~ShellApp() {
    // Pages must go before the profile they use.
    windows_.clear();
    delete profile_;
}

ShellWindow* ShellApp::window(const QString& label) const {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

void ShellApp::create_windows() {
    const QString data_dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    profile_ = new QWebEngineProfile(context_.profile_name);
    profile_->setPersistentStoragePath(QDir(data_dir).filePath("webprofile"));
    profile_->setCachePath(QDir(data_dir).filePath("webcache"));
    profile_->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    // A desktop app's audio must not wait for a click: a global shortcut can start metering, and cues
    // play while the window is in the background.
    profile_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    // "Copy Results" writes the clipboard; reading it stays off.
    profile_->settings()->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    // The app origin is a local scheme, and a local document is denied the network outright; the sponsor
    // feed is an ordinary cross-origin fetch that the feed's server still has to allow by CORS.
    profile_->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    save_downloads_to_user_folder(profile_, context_.origin);
    profile_->installUrlSchemeHandler(
        context_.origin.scheme.toUtf8(),
        new AppSchemeHandler(context_.origin, context_.resource_root, context_.entry, profile_));
    QWebEngineScript script;
    script.setName("shell");
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(page_scripts_.join("\n;\n"));
    profile_->scripts()->insert(script);

    const WindowSpec& spec = context_.main_window;
    auto window = std::make_unique<ShellWindow>(spec);
    lock_browser_habits(window->view());
    ShellWindow* w = window.get();
    // A page whose render process died does not get the document scripts (the bridge client among them)
    // into the process that replaces it, so recovery swaps in a whole new page.
    auto* recovery = new RenderRecovery(
        [this, w] {
            if (restored_hook_)
                restored_hook_(*w);
            load_document(w);
        },
        w);
    recovery_[spec.label] = recovery;
    load_document(w);
    if (spec.visible)
        window->show();
    windows_[spec.label] = std::move(window);
}

void ShellApp::load_document(ShellWindow* window) {
    QWebEngineView* view = window->view();
    // Asking the view for its page would make it create a default one when it has none yet.
    auto* old = view->findChild<ShellPage*>(QString(), Qt::FindDirectChildrenOnly);
    // A window the document opens reaches the default handler only within the link opener's scope.
    auto* page = new ShellPage(
        profile_, context_.origin, /*trusted_window=*/true,
        [this](const QUrl& url) {
            if (link_in_scope(url.toString(QUrl::FullyEncoded).toStdString()))
                open_with_default_handler(url);
        },
        view);
    auto* channel = new QWebChannel(page);
    auto* bridge = new Bridge(dispatcher_, window, page, context_.origin, window->label());
    // The bridge lives and dies with its page: a page replaced after its render process died takes its
    // bridge along, and with it what facilities keep for that document (global shortcuts, channels).
    bridge->setParent(page);
    channel->registerObject("bridge", bridge);
    page->setWebChannel(channel);
    view->setPage(page);
    if (old)
        old->deleteLater();
    recovery_.at(window->label())->watch(page);
    page->load(context_.origin.url("/" + context_.entry));
}

std::int64_t ShellApp::add_resource(std::shared_ptr<void> resource) {
    const std::int64_t rid = next_rid_++;
    resources_[rid] = std::move(resource);
    return rid;
}

void ShellApp::restart(const std::function<bool()>& launch) {
    instance_.set_quitting();
    close_inherited_handles_on_exec();
    if (!launch || !launch())
        QProcess::startDetached(executable_, {});
    exit(0);
}

void ShellApp::exit(int status) {
    if (quitting_)
        return;
    quitting_ = true;
    std::vector<QWebEnginePage*> pages;
    for (auto& [label, window] : windows_)
        if (window->view() && window->view()->page())
            pages.push_back(window->view()->page());
    if (quit_script_.isEmpty() || pages.empty())
        return QCoreApplication::exit(status);
    // A document that hangs (or whose renderer died) must not keep the application from ending.
    constexpr int kQuitWaitMs = 2000;
    auto waiting = std::make_shared<std::size_t>(pages.size());
    auto done = std::make_shared<bool>(false);
    auto finish = [status, done] {
        if (*done)
            return;
        *done = true;
        QCoreApplication::exit(status);
    };
    QTimer::singleShot(kQuitWaitMs, QCoreApplication::instance(), finish);
    for (QWebEnginePage* page : pages)
        page->runJavaScript(quit_script_, [waiting, finish](const QVariant&) {
            if (--*waiting == 0)
                finish();
        });
}

int Builder::run(AppContext context, int argc, char** argv) {
    keep_library_info_quiet();
    register_app_scheme(context.origin);
    keep_page_running_in_background();
    prefer_x11_on_wayland();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(context.profile_name);
    QCoreApplication::setApplicationVersion(context.version);
    QGuiApplication::setApplicationDisplayName(context.product_name);
    QGuiApplication::setDesktopFileName(context.identifier);
    draw_scene_in_software_without_gpu();

    SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    ShellApp* app_ptr = nullptr;
    if (instance.acquire([&app_ptr] {
            if (app_ptr)
                if (ShellWindow* w = app_ptr->window(app_ptr->context().main_window.label))
                    w->bring_to_front();
        }) == SingleInstance::Outcome::HandedOver)
        return 0;

    quit_on_terminate(&qapp, [&app_ptr] {
        if (app_ptr)
            app_ptr->exit(0);
        else
            QCoreApplication::exit(0);
    });
    ShellApp app(std::move(context), instance);
    app_ptr = &app;
    for (auto& [name, handler] : commands_)
        app.add_command(name, handler);
    for (auto& facility : facilities_)
        facility(app);

    QTimer::singleShot(0, &qapp, [this, &app] {
        app.create_windows();
        if (setup_) {
            if (base::Status s = setup_(app); !s.is_ok())
                base::fatal("Failed to setup app: error encountered during setup hook: " + s.error());
        }
    });
    return qapp.exec();
}

} // namespace shell
