// Mini-mode placement: geometry, the order and failures of the entering sequence, and the restore
// sequence driven through a recorded event loop.
#include "mini_mode.h"

#include <algorithm>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace murmelo;
namespace mm = murmelo::mini_mode;

namespace {

std::string size_text(std::optional<LogicalSize> s) {
    return s ? std::to_string(int(s->width)) + "x" + std::to_string(int(s->height)) : "none";
}

// Records every window operation; one named operation can be made to fail.
class FakeWindow : public WindowOps {
public:
    std::vector<std::string> calls;
    std::string failing;
    // Size in physical pixels, then scale: the logical area is 2880/2 by 1800/2, or 1440x900, and
    // the expected positions below are worked out from it.
    std::optional<Monitor> monitor = Monitor{2880, 1800, 2};
    bool resizable = true, decorated = true;
    std::optional<LogicalSize> min{{200, 36}}, max;
    LogicalSize size{420, 620};
    LogicalPoint position{20, 20};

    Status set_resizable(bool r) override {
        return op("resizable " + std::to_string(r), [&] { resizable = r; });
    }
    Status set_decorations(bool d) override {
        return op("decorations " + std::to_string(d), [&] { decorated = d; });
    }
    Status set_min_size(std::optional<LogicalSize> s) override {
        return op("min " + size_text(s), [&] { min = s; });
    }
    Status set_max_size(std::optional<LogicalSize> s) override {
        return op("max " + size_text(s), [&] { max = s; });
    }
    Status set_inner_size(LogicalSize s) override {
        return op("size " + size_text(s), [&] { size = s; });
    }
    Result<std::optional<Monitor>> current_monitor() override {
        // Logged by hand because op() returns a Status, while this call has to return a Result.
        calls.push_back("monitor");
        if (failing == "monitor")
            return Result<std::optional<Monitor>>::fail("monitor failed");
        return monitor;
    }
    Status set_outer_position(LogicalPoint p) override {
        return op("move " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)), [&] { position = p; });
    }
    Status set_outer_position_physical(double, double) override { return Status::ok(); }
    Status show() override {
        return op("show", [] {});
    }
    Status set_focus() override {
        return op("focus", [] {});
    }
    Status set_always_on_top(bool) override { return Status::ok(); }

private:
    // The name is logged before the failure check, so a failing call still appears in `calls`;
    // `apply` is skipped then, leaving the fake's state as it was.
    template <class F> Status op(const std::string& name, F apply) {
        calls.push_back(name);
        // The match is by prefix, so "size" hits "size 280x44" but not "resizable 0". An empty
        // `failing` is a prefix of every name, hence the second test.
        if (name.rfind(failing, 0) == 0 && !failing.empty())
            return Status::fail(name + " failed");
        apply();
        return Status::ok();
    }
};

// A stand-in for the event loop and the restore thread: posted steps queue up, the thread's body is
// kept so a test can run it step by step.
struct Loop {
    FakeWindow* window = nullptr;
    std::deque<std::function<void(WindowOps*)>> posted;
    std::vector<std::function<void()>> threads;
    // `before_drain` runs while the posted steps are still queued, `on_sleep` once they have run.
    // Both see `sleeps` already counted up, so it is 1 in the first pause.
    std::function<void()> before_drain, on_sleep;
    int sleeps = 0;

    // The three callbacks post a step, pause, and start a thread. A pause drains the queue, so the
    // thread body and the event loop take turns on the test's own thread in a fixed order. The
    // callbacks hold `this`, so the Loop must outlive the controller and stay where it is.
    mm::Controller controller() {
        return mm::Controller([this](auto step) { posted.push_back(std::move(step)); },
                              [this](std::chrono::milliseconds d) {
                                  EXPECT_EQ(d.count(), 50);
                                  ++sleeps;
                                  if (before_drain)
                                      before_drain();
                                  drain();
                                  if (on_sleep)
                                      on_sleep();
                              },
                              [this](std::function<void()> body) { threads.push_back(std::move(body)); });
    }
    void drain() {
        while (!posted.empty()) {
            // Taken off the queue before it runs, so a step that posts another leaves the queue
            // consistent.
            auto step = std::move(posted.front());
            posted.pop_front();
            step(window);
        }
    }
};

} // namespace

TEST(MiniModeGeometry, CornersAndCentre) {
    const Monitor hidpi{2880, 1800, 2};
    // The bar is 280 wide with a margin of 16, so x = 1440 - 280 - 16 = 1144.
    EXPECT_EQ(mm::corner_position(hidpi, "top-right"), (LogicalPoint{1144, 16}));
    EXPECT_EQ(mm::corner_position(hidpi, "top-left"), (LogicalPoint{16, 16}));
    // The corner name must match exactly: an absent, empty, unknown or differently cased one falls
    // back to the top right.
    for (auto other : {std::optional<std::string>{}, std::optional<std::string>{"TOP-LEFT"},
                       std::optional<std::string>{"bottom-left"}, std::optional<std::string>{""}})
        EXPECT_EQ(mm::corner_position(hidpi, other), (LogicalPoint{1144, 16}));
    // For the 420x620 window: (1440 - 420) / 2 = 510 and (900 - 620) / 2 = 140.
    EXPECT_EQ(mm::centred_position(hidpi), (LogicalPoint{510, 140}));
    // A window larger than the monitor would get a negative offset, here (400 - 420) / 2 = -10,
    // which is held at 0 so that the top left stays visible.
    EXPECT_EQ(mm::centred_position(Monitor{400, 500, 1}), (LogicalPoint{0, 0}));
    EXPECT_EQ(mm::centred_position(Monitor{1000, 500, 1}), (LogicalPoint{290, 0}));
}

TEST(MiniModeGeometry, OnAnotherMonitorFromItsOwnCorner) {
    struct Case {
        const char* what;
        Monitor monitor;
        LogicalPoint right, left, centre;
    };
    for (const Case& c : {
             // The last two numbers are the monitor's origin, which is added after the offset
             // within the monitor: 1920 + 2560 - 280 - 16 = 4184. The origin is not divided by the
             // scale: in the scaled case y is -900 + 16 = -884. In the last case the height is
             // what does not fit, 500 against 620, so y stays at the monitor's top.
             Case{"right of the main display", {2560, 1440, 1, 1920, 0}, {4184, 16}, {1936, 16}, {2990, 410}},
             Case{"left of it and lower",
                  {2560, 1440, 1, -2560, 200},
                  {-296, 216},
                  {-2544, 216},
                  {-1490, 610}},
             Case{"scaled, above it", {2880, 1800, 2, 0, -900}, {1144, -884}, {16, -884}, {510, -760}},
             Case{"narrower than the window", {800, 500, 1, 1920, 0}, {2424, 16}, {1936, 16}, {2110, 0}},
         }) {
        EXPECT_EQ(mm::corner_position(c.monitor, "top-right"), c.right) << c.what;
        EXPECT_EQ(mm::corner_position(c.monitor, "top-left"), c.left) << c.what;
        EXPECT_EQ(mm::centred_position(c.monitor), c.centre) << c.what;
    }
}

TEST(MiniModeEnter, RunsTheStepsInOrder) {
    FakeWindow w;
    Loop loop;
    loop.window = &w;
    auto c = loop.controller();
    ASSERT_TRUE(c.enter(w, std::nullopt, std::nullopt).is_ok());
    // Without arguments the bar is 44 high and goes to the top right. These calls are made
    // directly on the window, with nothing drained from the loop.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"resizable 0", "decorations 0", "min 280x44", "max 280x44",
                                                 "size 280x44", "monitor", "move 1144,16"}));
    w.calls.clear();
    ASSERT_TRUE(c.enter(w, "top-left", 84).is_ok());
    EXPECT_EQ(w.calls.back(), "move 16,16");
    EXPECT_EQ(size_text(w.size), "280x84");
    ASSERT_TRUE(c.enter(w, "top-left", 44).is_ok());
    EXPECT_EQ(size_text(w.size), "280x44");
}

TEST(MiniModeEnter, FailuresAnswerTheFirstErrorAndKeepEarlierChanges) {
    struct Case {
        const char* failing;
        bool ok;
        const char* error;
        std::size_t calls;
    };
    // The count includes the failing call and would be higher if enter went on or undid anything.
    // A failed move is the exception: the bar already has its shape, so enter still succeeds.
    for (auto [failing, ok, error, calls] :
         {Case{"decorations", false, "decorations 0 failed", 2}, Case{"size", false, "size 280x44 failed", 5},
          Case{"monitor", false, "monitor failed", 6}, Case{"move", true, "", 7}}) {
        FakeWindow w;
        w.failing = failing;
        Loop loop;
        auto c = loop.controller();
        Status s = c.enter(w, std::nullopt, std::nullopt);
        EXPECT_EQ(s.is_ok(), ok) << failing;
        if (!ok)
            EXPECT_EQ(s.error(), error);
        EXPECT_EQ(w.calls.size(), calls) << failing;
    }
    FakeWindow w;
    // An empty monitor is a successful answer, unlike the "monitor" failure above, so enter
    // succeeds and only skips the move.
    w.monitor.reset();
    Loop loop;
    auto c = loop.controller();
    EXPECT_TRUE(c.enter(w, std::nullopt, std::nullopt).is_ok());
    EXPECT_EQ(w.calls.back(), "monitor") << "no monitor: the window keeps its place";
}

TEST(MiniModeLeave, RestoresInFourPausedStepsAndCentres) {
    FakeWindow w;
    Loop loop;
    loop.window = &w;
    auto c = loop.controller();
    ASSERT_TRUE(c.enter(w, std::nullopt, std::nullopt).is_ok());
    w.calls.clear();
    // Set after enter, which would otherwise fail on its own decorations step.
    w.failing = "decorations"; // restore failures are ignored
    c.leave(w);
    EXPECT_EQ(w.calls, (std::vector<std::string>{"show", "focus"})) << "the window steps wait for the thread";
    ASSERT_EQ(loop.threads.size(), 1u);
    // Runs the whole restore here, each pause draining what was posted before it; the drain that
    // follows picks up anything posted after the last pause.
    loop.threads[0]();
    loop.drain();
    EXPECT_EQ(loop.sleeps, 4);
    EXPECT_EQ(w.calls,
              (std::vector<std::string>{"show", "focus", "resizable 1", "min none", "max none",
                                        "decorations 1", "size 420x620", "monitor", "move 510,140"}));
    EXPECT_TRUE(w.resizable);
    EXPECT_FALSE(w.min) << "the manifest's minimum is not set again";
}

TEST(MiniModeLeave, AnEnterDuringTheRestoreCancelsItAndTheBarStays) {
    FakeWindow w;
    Loop loop;
    loop.window = &w;
    auto c = loop.controller();
    ASSERT_TRUE(c.enter(w, std::nullopt, std::nullopt).is_ok());
    c.leave(w);
    // The enter lands on the event loop between the second and third restore steps.
    loop.on_sleep = [&] {
        // Only the second pause enters again; the other corner tells this enter's result from the
        // first one's, 16,16 against 1144,16.
        if (loop.sleeps == 2)
            ASSERT_TRUE(c.enter(w, "top-left", std::nullopt).is_ok());
    };
    loop.threads[0]();
    loop.drain();
    EXPECT_EQ(loop.sleeps, 2) << "the restore thread stops once superseded";
    // The first restore step had already made the window resizable, so false here has to come from
    // the second enter.
    EXPECT_FALSE(w.resizable);
    EXPECT_FALSE(w.decorated);
    EXPECT_EQ(size_text(w.size), "280x44");
    EXPECT_EQ(size_text(w.max), "280x44");
    EXPECT_EQ(w.position, (LogicalPoint{16, 16}));
}

// Stopping the thread is not enough for this case: the step is already queued, so it has to find
// out when it runs that it has been superseded.
TEST(MiniModeLeave, AStepPostedBeforeTheEnterIsDroppedToo) {
    FakeWindow w;
    Loop loop;
    loop.window = &w;
    auto c = loop.controller();
    c.leave(w);
    // The thread has posted "make resizable"; the enter reaches the event loop before that step does.
    loop.before_drain = [&] {
        if (loop.sleeps == 1)
            ASSERT_TRUE(c.enter(w, std::nullopt, std::nullopt).is_ok());
    };
    // Drops the show and focus that leave made at once, keeping only what the restore and the
    // enter do.
    w.calls.clear();
    loop.threads[0]();
    loop.drain();
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "resizable 1"), 0);
    EXPECT_FALSE(w.resizable);
    EXPECT_EQ(w.position, (LogicalPoint{1144, 16}));
}
