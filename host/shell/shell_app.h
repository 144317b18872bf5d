// The desktop shell's application: builds the window, profile, scheme handler and bridge from a
// context, initialises facilities in registration order, runs the setup step and the event loop.
#pragma once

#include "app_scheme.h"
#include "bridge.h"
#include "result.h"
#include "shell_window.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

class QApplication;
class QWebEngineProfile;

namespace shell {

class RenderRecovery;
class ShellApp;
class SingleInstance;

// Everything the application is built from; made once, before the event loop.
struct AppContext {
    QString product_name;
    QString version;
    AppOrigin origin;
    QString resource_root; // Qt resource folder holding the UI document
    QString entry;         // the document's entry file
    QString profile_name;  // persistent web profile
    QString identifier;    // reverse-DNS id: the desktop entry's name without ".desktop", Wayland's app id
    WindowSpec main_window;
    Dispatcher::Permission permission;
};

// A facility is initialised once, in the order facilities were registered.
using Facility = std::function<void(ShellApp& app)>;
using SetupStep = std::function<base::Status(ShellApp& app)>;

class Builder {
public:
    Builder& facility(Facility f) {
        facilities_.push_back(std::move(f));
        return *this;
    }
    Builder& command(const std::string& name, Handler handler) {
        commands_[name] = std::move(handler);
        return *this;
    }
    Builder& setup(SetupStep step) {
        setup_ = std::move(step);
        return *this;
    }
    // Builds the application and runs its event loop; answers the exit status.
    int run(AppContext context, int argc, char** argv);

private:
    std::vector<Facility> facilities_;
    std::map<std::string, Handler> commands_;
    SetupStep setup_;
};

class ShellApp {
public:
    ShellApp(AppContext context, SingleInstance& instance);
    ~ShellApp();

    const AppContext& context() const { return context_; }
    ShellWindow* window(const QString& label) const;

    void add_command(const std::string& name, Handler handler) {
        dispatcher_.add_command(name, std::move(handler));
    }
    void add_operation(const std::string& name, Handler handler) {
        dispatcher_.add_operation(name, std::move(handler));
    }
    // Runs in every document at creation, in the page's own world, before the document's scripts.
    void add_page_script(const QString& source) { page_scripts_ << source; }

    // The addresses a document may hand to the system's default handler, whether it asks the link opener
    // or opens a window; none until the link opener sets its scope.
    void set_link_scope(std::function<bool(std::string_view address)> scope) {
        link_scope_ = std::move(scope);
    }
    bool link_in_scope(std::string_view address) const { return link_scope_ && link_scope_(address); }

    // Handles the document refers to by id (e.g. an update found by a check); "plugin:resources|close"
    // releases one.
    std::int64_t add_resource(std::shared_ptr<void> resource);

    // Ends the application and starts the executable again once this process has let go of the profile;
    // `launch`, when given, may start the next process itself (it answers whether it did).
    void restart(const std::function<bool()>& launch = {});
    // Ends the application once every document has run the quit script (or after a short wait for one
    // that does not answer), so a document can keep what it holds; a second call changes nothing.
    void exit(int status);
    // Run in each document before the application ends, in the document's main world.
    void set_quit_script(const QString& source) { quit_script_ = source; }

    // Creates the windows of the context and loads the document into them.
    void create_windows();

    // Runs before a window gets its document again after the render process died.
    void on_document_restored(std::function<void(ShellWindow&)> hook) { restored_hook_ = std::move(hook); }

private:
    // Puts a new page with the document into the window (at creation and after its render process died).
    void load_document(ShellWindow* window);

    AppContext context_;
    SingleInstance& instance_;
    Dispatcher dispatcher_;
    QStringList page_scripts_;
    std::function<bool(std::string_view)> link_scope_;
    QWebEngineProfile* profile_ = nullptr;
    std::map<QString, std::unique_ptr<ShellWindow>> windows_;
    std::map<QString, RenderRecovery*> recovery_;
    std::function<void(ShellWindow&)> restored_hook_;
    std::map<std::int64_t, std::shared_ptr<void>> resources_;
    std::int64_t next_rid_ = 1;
    // Taken at start: after an update swapped the installed folder, the running process's own path
    // names the old copy, and a restart must start the new one.
    QString executable_;
    QString quit_script_;
    bool quitting_ = false;
};

} // namespace shell
