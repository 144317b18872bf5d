// Puts the main window where it was remembered at start.
#include "window_position_restore.h"

#include "shell_window.h"
#include "window_position_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cmath>

namespace murmelo::window_position {

namespace {

Rect rect_of(const QRect& r) {
    return {double(r.x()), double(r.y()), double(r.width()), double(r.height())};
}

// Logical pixels, the unit of Qt's screen geometry.
QPoint fitted(const shell::ShellWindow& window, QPoint outer) {
    std::vector<Rect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens.push_back(rect_of(s->availableGeometry()));
    const QScreen* primary = QGuiApplication::primaryScreen();
    const LogicalPoint p = fit_on_screens(rect_of(QRect(outer, window.frameGeometry().size())), screens,
                                          primary ? rect_of(primary->availableGeometry()) : Rect{});
    return QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
}

QPoint physical(const shell::ShellWindow& window, QPoint logical) {
    return shell::ShellWindow::to_physical(logical, window.screen());
}

} // namespace

QPoint restore(shell::ShellWindow& window, QPoint stored, std::function<void(QPoint)> placed_again) {
    // Through the screen that holds the stored place; one that is gone now is read at the primary's scale.
    const QPointF logical = shell::ShellWindow::to_logical(stored, QGuiApplication::primaryScreen());
    const QPoint outer(static_cast<int>(std::lround(logical.x())),
                       static_cast<int>(std::lround(logical.y())));
    const QPoint first = fitted(window, outer);
    (void)window.set_outer_position({double(first.x()), double(first.y())});
    // Until the window manager has framed the window, its size is the inner one: a title bar at the
    // bottom edge would still hang off the screen, and centring would be off by the frame. The framed
    // window reports one move; fit the stored place once more then, with the real size.
    auto* watcher = new QObject(&window);
    QObject::connect(&window, &shell::ShellWindow::moved, watcher,
                     [&window, watcher, outer, placed_again = std::move(placed_again)](QPoint) {
                         if (!window.windowHandle() || !window.windowHandle()->isExposed())
                             return;
                         watcher->deleteLater();
                         QObject::disconnect(&window, nullptr, watcher, nullptr);
                         const QPoint now = window.frameGeometry().topLeft();
                         const QPoint again = fitted(window, outer);
                         if (again == now)
                             return;
                         (void)window.set_outer_position({double(again.x()), double(again.y())});
                         placed_again(physical(window, again));
                     });
    return physical(window, first);
}

} // namespace murmelo::window_position
