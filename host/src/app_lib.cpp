// Murmelo's host entry routine: registers facilities, commands and the setup step, builds the
// application context on a large stack and runs the shell's event loop.
#include "app_lib.h"

#include "autostart.h"
#include "base_names.h"
#include "capture_commands.h"
#include "commands.h"
#include "global_shortcut.h"
#include "link_opener.h"
#include "manifest.h"
#include "mic_use_commands.h"
#include "mini_bar/bar_host.h"
#include "setup.h"
#include "shell_app.h"
#include "update/restart_watch.h"
#include "updater_facility.h"

#include <QFile>
#include <QThread>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

namespace murmelo {

namespace {

constexpr uint kContextStackBytes = 8 * 1024 * 1024;

shell::AppContext build_context(bool start_hidden) {
    const auto& id = manifest::identity();
    const auto& w = manifest::main_window();
    shell::AppContext c;
    c.product_name = QString::fromStdString(id.product_name);
    c.version = QString::fromStdString(id.version);
    c.origin = {"murmelo", "app"};
    c.resource_root = ":/ui";
    c.entry = QString::fromStdString(w.entry);
    c.profile_name = "murmelo";
    c.identifier = QString::fromStdString(id.identifier);
    if (!QFile::exists(c.resource_root + "/" + c.entry))
        throw std::runtime_error("the embedded UI document has no " + w.entry);
    c.main_window = shell::WindowSpec{
        .label = QString::fromStdString(w.label),
        .title = QString::fromStdString(w.title),
        .x = w.x,
        .y = w.y,
        .width = w.width,
        .height = w.height,
        .min_size = LogicalSize{w.min_width, w.min_height},
        .always_on_top = w.always_on_top,
        .decorations = w.decorations,
        .resizable = w.resizable,
        .visible = w.visible && !start_hidden,
    };
    // Grants hold only for the main window; the shell checks the document's origin itself.
    const QString main_label = c.main_window.label;
    c.permission = [main_label](const QString& label, const std::string& operation) {
        return label == main_label && manifest::is_granted(operation);
    };
    return c;
}

// The context holds the whole document index and the permission tables; its own large stack keeps
// building it off the main thread's stack.
shell::AppContext build_context_on_large_stack(bool start_hidden) {
    std::unique_ptr<shell::AppContext> context;
    std::string failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            context = std::make_unique<shell::AppContext>(build_context(start_hidden));
        } catch (const std::exception& e) {
            failure = e.what();
        }
    }));
    thread->setStackSize(kContextStackBytes);
    thread->start();
    if (!thread->isRunning() && !thread->isFinished())
        fatal("unable to create thread with 8MiB stack");
    thread->wait();
    if (!context) {
        std::fprintf(stderr, "the generated application context failed during creation: %s\n",
                     failure.c_str());
        std::exit(101);
    }
    return std::move(*context);
}

// The hidden option starts the app in the tray (as a login start does). Other words are left alone, as
// before.
bool asks_for_hidden_start(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] && std::strcmp(argv[i], autostart::kHiddenOption) == 0)
            return true;
    return false;
}

} // namespace

int run(int argc_in, char** argv_in) {
    // Started by the restart after an update, this process watches the new version and runs nothing else.
    if (auto bundle = update::watch_request())
        return update::watch_restart(*bundle);

    shell::Builder builder;
    // Facilities in their start-up order: updates, global shortcuts, link opening, restart.
    builder.facility([](shell::ShellApp& app) { install_updater(app); })
        .facility(shell::install_global_shortcuts)
        .facility([](shell::ShellApp& app) { shell::install_link_opener(app, manifest::link_in_scope); })
        .facility([](shell::ShellApp& app) {
            app.add_operation("plugin:process|restart",
                              [&app](const shell::CallContext&, const nlohmann::json&, shell::Respond) {
                                  // No answer: the process ends. After an update a watchdog starts the
                                  // new version and undoes the update when it does not start.
                                  app.restart(start_watched_restart);
                              });
        })
        .facility([](shell::ShellApp& app) {
            // A session still metering when the app ends is kept as Stop would keep it.
            app.set_quit_script("window.__murmeloBeforeQuit && window.__murmeloBeforeQuit()");
        });
    commands::register_commands(builder);
    capture::register_commands(builder);
    mic_use::register_commands(builder);
    mini_bar::register_commands(builder);
    const bool start_hidden = asks_for_hidden_start(argc_in, argv_in);
    builder.setup([start_hidden](shell::ShellApp& app) { return setup(app, start_hidden); });

    shell::AppContext context = build_context_on_large_stack(start_hidden);

    static char arg0[] = "murmelo";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    try {
        return builder.run(std::move(context), argc, argv);
    } catch (const std::exception& e) {
        fatal(std::string("failed to run the application: ") + e.what());
    }
}

} // namespace murmelo
