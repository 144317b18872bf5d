// The window operations the host needs, behind an interface so the mini-mode sequences run against
// the real shell window or a test double alike.
#pragma once

#include "result.h"

#include <optional>

namespace base {

struct LogicalSize {
    double width = 0;
    double height = 0;
    bool operator==(const LogicalSize&) const = default;
};

struct LogicalPoint {
    double x = 0;
    double y = 0;
    bool operator==(const LogicalPoint&) const = default;
};

// A monitor's size in physical pixels, its scale factor (physical / logical), and its top-left corner on the
// desktop in logical pixels (the unit windows are placed in).
struct Monitor {
    double width = 0;
    double height = 0;
    double scale = 1;
    double x = 0;
    double y = 0;
};

class WindowOps {
public:
    virtual ~WindowOps() = default;
    virtual Status set_resizable(bool resizable) = 0;
    virtual Status set_decorations(bool decorated) = 0;
    virtual Status set_min_size(std::optional<LogicalSize> size) = 0;
    virtual Status set_max_size(std::optional<LogicalSize> size) = 0;
    virtual Status set_inner_size(LogicalSize size) = 0;
    // No value: the window is on no monitor that the system reports.
    virtual Result<std::optional<Monitor>> current_monitor() = 0;
    // Outer top-left corner, frame included.
    virtual Status set_outer_position(LogicalPoint position) = 0;
    virtual Status set_outer_position_physical(double x, double y) = 0;
    virtual Status show() = 0;
    virtual Status set_focus() = 0;
    virtual Status set_always_on_top(bool on_top) = 0;
};

} // namespace base
