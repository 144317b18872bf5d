// The native window holding the web view.
#include "shell_window.h"

#include "desktop_pixels.h"
#include "page_size.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <QWindow>
#include <cmath>
#include <utility>
#include <vector>

namespace shell {

using base::LogicalPoint;
using base::LogicalSize;
using base::Status;

namespace {
// Qt's "no maximum" and the smallest size an X window may have.
constexpr int kMaxExtent = QWIDGETSIZE_MAX;
int extent(double v) {
    return std::max(1, static_cast<int>(std::lround(v)));
}

// The screens as the conversions take them, and where `fallback` (or the primary screen) is among them.
std::pair<std::vector<base::ScreenPixels>, std::size_t> screen_pixels(const QScreen* fallback) {
    if (!fallback)
        fallback = QGuiApplication::primaryScreen();
    std::vector<base::ScreenPixels> screens;
    std::size_t index = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        if (s == fallback)
            index = screens.size();
        const QRect g = s->geometry();
        screens.push_back(
            {double(g.x()), double(g.y()), double(g.width()), double(g.height()), s->devicePixelRatio()});
    }
    return {std::move(screens), index};
}
} // namespace

QPoint ShellWindow::to_physical(QPointF logical, const QScreen* fallback) {
    const auto [screens, index] = screen_pixels(fallback);
    const base::PhysicalPoint p = base::to_physical({logical.x(), logical.y()}, screens, index);
    return QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

QPointF ShellWindow::to_logical(QPointF physical, const QScreen* fallback) {
    const auto [screens, index] = screen_pixels(fallback);
    const base::LogicalPoint p = base::to_logical({physical.x(), physical.y()}, screens, index);
    return QPointF(p.x, p.y);
}

ShellWindow::ShellWindow(const WindowSpec& spec) : label_(spec.label), view_(new QWebEngineView(this)) {
    setWindowTitle(spec.title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    new PageSizeKeeper(view_);
    setWindowFlag(Qt::WindowStaysOnTopHint, spec.always_on_top);
    setWindowFlag(Qt::FramelessWindowHint, !spec.decorations);
    min_ = spec.min_size;
    resizable_ = spec.resizable;
    resize(extent(spec.width), extent(spec.height));
    apply_size_limits();
    move(static_cast<int>(std::lround(spec.x)), static_cast<int>(std::lround(spec.y)));
}

void ShellWindow::apply_size_limits() {
    if (!resizable_) {
        // Qt has no resizable flag: equal limits are what the window manager reads as a fixed size.
        setFixedSize(size());
        return;
    }
    setMinimumSize(min_ ? QSize(extent(min_->width), extent(min_->height)) : QSize(0, 0));
    setMaximumSize(max_ ? QSize(extent(max_->width), extent(max_->height)) : QSize(kMaxExtent, kMaxExtent));
}

void ShellWindow::set_flag(Qt::WindowType flag, bool on) {
    if (windowFlags().testFlag(flag) == on)
        return;
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(flag, on);
    if (QWindow* handle = windowHandle(); handle && isVisible()) {
        // Changed in place: re-creating the native window hides it, and the window manager can drop its
        // always-on-top state while it is withdrawn.
        overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
}

Status ShellWindow::set_resizable(bool resizable) {
    resizable_ = resizable;
    apply_size_limits();
    return Status::ok();
}

Status ShellWindow::set_decorations(bool decorated) {
    set_flag(Qt::FramelessWindowHint, !decorated);
    return Status::ok();
}

Status ShellWindow::set_min_size(std::optional<LogicalSize> size) {
    min_ = size;
    apply_size_limits();
    return Status::ok();
}

Status ShellWindow::set_max_size(std::optional<LogicalSize> size) {
    max_ = size;
    apply_size_limits();
    return Status::ok();
}

Status ShellWindow::set_inner_size(LogicalSize size) {
    const QSize target(extent(size.width), extent(size.height));
    if (!resizable_)
        setFixedSize(target);
    else
        resize(target);
    return Status::ok();
}

base::Result<std::optional<base::Monitor>> ShellWindow::current_monitor() {
    QScreen* screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::optional<base::Monitor>{};
    const double scale = screen->devicePixelRatio();
    const QRect logical = screen->geometry();
    return std::optional<base::Monitor>{base::Monitor{logical.width() * scale, logical.height() * scale,
                                                      scale, double(logical.x()), double(logical.y())}};
}

Status ShellWindow::set_outer_position(LogicalPoint position) {
    const QPoint outer(static_cast<int>(std::lround(position.x)), static_cast<int>(std::lround(position.y)));
    // Qt maps a window's logical place through the screen the window is on now: onto a screen of another
    // scale the window would land at the wrong physical place, so it moves to the target screen first.
    if (QScreen* target = QGuiApplication::screenAt(outer); target && target != screen())
        setScreen(target);
    // Right after the frame was removed or the window was shown, Qt may still hold stale frame margins.
    // Without a frame the outer corner is the inner one, so place the inner area directly.
    if (windowFlags().testFlag(Qt::FramelessWindowHint))
        setGeometry(QRect(outer, size()));
    else if (QWindow* handle = windowHandle(); handle && isVisible())
        // Asks the window manager to place the frame itself, so margins Qt has not learnt yet do not matter.
        handle->setFramePosition(outer);
    else
        move(outer);
    return Status::ok();
}

Status ShellWindow::set_outer_position_physical(double x, double y) {
    const QPointF p = to_logical(QPointF(x, y), screen());
    return set_outer_position({p.x(), p.y()});
}

Status ShellWindow::show() {
    QWidget::show();
    return Status::ok();
}

Status ShellWindow::set_focus() {
    raise();
    activateWindow();
    return Status::ok();
}

Status ShellWindow::set_always_on_top(bool on_top) {
    set_flag(Qt::WindowStaysOnTopHint, on_top);
    return Status::ok();
}

void ShellWindow::bring_to_front() {
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    QWidget::show();
    raise();
    activateWindow();
}

void ShellWindow::closeEvent(QCloseEvent* event) {
    if (close_filter_ && close_filter_())
        event->ignore();
    else
        event->accept();
}

QPoint ShellWindow::outer_position_physical() const {
    // Qt keeps the frame margins it last learnt after the frame is removed, so a frameless window would
    // report its corner shifted by a title bar it no longer has.
    const QPoint outer =
        windowFlags().testFlag(Qt::FramelessWindowHint) ? geometry().topLeft() : frameGeometry().topLeft();
    return to_physical(outer, screen());
}

void ShellWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    emit moved(outer_position_physical());
}

} // namespace shell
