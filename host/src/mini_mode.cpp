// Mini-mode window placement.
#include "mini_mode.h"

#include "base_names.h"
#include "manifest.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>
#include <array>
#include <map>
#include <system_error>
#include <thread>
#include <utility>

namespace murmelo::mini_mode {

// Measured from the monitor's own corner: from the desktop's origin, a bar meant for a second monitor would
// land inside another monitor or beside every screen.
LogicalPoint corner_position(const Monitor& monitor, const std::optional<std::string>& position) {
    // Anything but "top-left", an absent position included, gives the top right corner. The
    // monitor's width is divided by its scale, its x is not: at x 1920, 2560 pixels wide at scale
    // 2, the bar starts at 1920 + 1280 - 280 - 16 = 2904.
    if (position && *position == "top-left")
        return {monitor.x + corner_margin, monitor.y + corner_margin};
    return {monitor.x + monitor.width / monitor.scale - mini_width - corner_margin,
            monitor.y + corner_margin};
}

LogicalPoint centred_position(const Monitor& monitor) {
    const manifest::WindowDefinition& normal = manifest::main_window();
    // A window 1000 wide on a monitor 800 wide would start at -100; the clamp puts it at the
    // monitor's left edge, so it overhangs on the right only.
    return {monitor.x + std::max(0.0, (monitor.width / monitor.scale - normal.width) / 2),
            monitor.y + std::max(0.0, (monitor.height / monitor.scale - normal.height) / 2)};
}

// The counter is shared because the restore thread and its queued steps hold it too, and may
// outlive the controller.
Controller::Controller(PostStep post, Sleep sleep, SpawnDetached spawn)
    : post_(std::move(post)), sleep_(std::move(sleep)), spawn_(std::move(spawn)),
      generation_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

Status Controller::enter(WindowOps& window, const std::optional<std::string>& position,
                         std::optional<double> height) {
    // Bumped before the window is touched, so restore steps still queued are already stale.
    ++*generation_;
    in_mini_ = true;
    const LogicalSize bar{mini_width, height.value_or(default_mini_height)};
    // Equal minimum and maximum sizes pin the bar. The first failure ends the sequence with the
    // earlier steps applied and `in_mini_` still true.
    for (auto step : std::array<std::function<Status()>, 5>{
             [&] { return window.set_resizable(false); },
             [&] { return window.set_decorations(false); },
             [&] { return window.set_min_size(bar); },
             [&] { return window.set_max_size(bar); },
             [&] { return window.set_inner_size(bar); },
         }) {
        if (Status s = step(); !s.is_ok())
            return s;
    }
    auto monitor = window.current_monitor();
    if (!monitor.is_ok())
        return Status::fail(monitor.error());
    // Without a monitor the bar keeps its place, and entering still succeeds.
    if (!monitor.value())
        return Status::ok();
    (void)window.set_outer_position(corner_position(*monitor.value(), position));
    return Status::ok();
}

void Controller::leave(WindowOps& window) {
    in_mini_ = false;
    // If this leave takes number 2 and an enter then makes it 3, the steps holding 2 do nothing.
    const std::uint64_t mine = ++*generation_;
    // Local copies, so the detached thread never reaches through `this`.
    auto generation = generation_;
    PostStep post = post_;
    Sleep sleep = sleep_;
    // Each step is posted to the event loop and checks there that no enter or newer leave came since.
    auto step = [post, generation, mine](std::function<void(WindowOps&)> action) {
        post([generation, mine, action](WindowOps* w) {
            if (w && generation->load() == mine)
                action(*w);
        });
    };
    // Runs on the spawned thread, which only sleeps and posts; the window is touched in the posted
    // steps alone. The size limits go before the resize, since the bar's maximum could hold the
    // window small.
    auto restore = [step, sleep, generation, mine] {
        const std::array<std::function<void(WindowOps&)>, 5> steps{
            [](WindowOps& w) { (void)w.set_resizable(true); },
            [](WindowOps& w) {
                // The manifest's minimum size is not put back: after mini mode there are no limits.
                (void)w.set_min_size(std::nullopt);
                (void)w.set_max_size(std::nullopt);
            },
            [](WindowOps& w) { (void)w.set_decorations(true); },
            [](WindowOps& w) {
                // The size the window opened at.
                const manifest::WindowDefinition& normal = manifest::main_window();
                (void)w.set_inner_size({normal.width, normal.height});
            },
            [](WindowOps& w) {
                // Asked when the step runs, so the window is centred on the monitor it is on by
                // then.
                auto monitor = w.current_monitor();
                if (monitor.is_ok() && monitor.value())
                    (void)w.set_outer_position(centred_position(*monitor.value()));
            },
        };
        for (std::size_t i = 0; i < steps.size(); ++i) {
            // Five steps with four pauses of 50 ms: the last is posted about 200 ms after the
            // first.
            if (i > 0) {
                sleep(restore_step_delay);
                // Ends a superseded thread early; a step already posted is still stopped by its
                // own check.
                if (generation->load() != mine)
                    return;
            }
            step(steps[i]);
        }
    };
    try {
        spawn_(restore);
    } catch (const std::system_error&) {
        fatal("failed to spawn thread");
    }
    (void)window.show();
    (void)window.set_focus();
}

Controller& controller_for(QObject& window, WindowOps& ops) {
    static std::map<const QObject*, std::unique_ptr<Controller>> controllers;
    // Later calls for the same window return this controller and leave their `ops` unused.
    auto& slot = controllers[&window];
    if (!slot) {
        QPointer<QObject> handle(&window);
        WindowOps* target = &ops;
        auto post = [handle, target](std::function<void(WindowOps*)> step) {
            // Queued on the application, not the window, so a step still runs, with nullptr, after
            // the window is gone. Without an application it is dropped.
            if (QCoreApplication* app = QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    app, [handle, target, step] { step(handle ? target : nullptr); }, Qt::QueuedConnection);
        };
        auto sleep = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
        auto spawn = [](std::function<void()> body) { std::thread(std::move(body)).detach(); };
        slot = std::make_unique<Controller>(post, sleep, spawn);
    }
    return *slot;
}

} // namespace murmelo::mini_mode
