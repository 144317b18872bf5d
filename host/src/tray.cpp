// The tray icon with its menu, and the main window's event handler: moves are remembered in the
// configuration file, a close hides the window while a tray can bring it back.
#include "tray.h"

#include "config.h"
#include "manifest.h"
#include "shell_app.h"
#include "shell_window.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <vector>

namespace murmelo::tray {

namespace {

const char* const kImage = ":/assets/icon.png";
const char* const kMiniModeScript = "window.__toggleMiniMode && window.__toggleMiniMode()";
// A drag reports dozens of moves; the file is written once the window has rested this long.
constexpr int kMoveSettleMs = 300;

QPointer<QSystemTrayIcon> tray_icon;

shell::ShellWindow* main_window(shell::ShellApp& app) {
    return app.window(QString::fromStdString(manifest::main_window().label));
}

// Only a tray that is there now can bring a hidden window back.
bool tray_can_restore() {
    return tray_icon && tray_icon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void store_position(QPoint physical) {
    config::UserConfig c = config::get_config();
    c.window_x = physical.x();
    c.window_y = physical.y();
    (void)config::save_config(c);
}

void on_menu_item(shell::ShellApp& app, const QString& id) {
    if (id == "open") {
        if (shell::ShellWindow* w = main_window(app))
            w->bring_to_front();
    } else if (id == "mini_mode") {
        if (shell::ShellWindow* w = main_window(app)) {
            (void)w->show();
            w->view()->page()->runJavaScript(kMiniModeScript);
        }
    } else if (id == "quit") {
        app.exit(0);
    }
}

// Coalesces the moves of a drag into one write of the final position. The window's first placement
// reports the position the next start would use anyway, so writing it would only create the file.
class MoveRecorder : public QObject {
public:
    static constexpr const char* kName = "murmelo_move_recorder";

    MoveRecorder(shell::ShellWindow& window, QPoint unchanged) : QObject(&window), stored_(unchanged) {
        setObjectName(kName);
        timer_.setSingleShot(true);
        timer_.setInterval(kMoveSettleMs);
        connect(&timer_, &QTimer::timeout, this, &MoveRecorder::flush);
        connect(&window, &shell::ShellWindow::moved, this, [this](QPoint p) {
            pending_ = p;
            timer_.start();
        });
        // Quitting must not lose the end of a drag.
        connect(qApp, &QCoreApplication::aboutToQuit, this, &MoveRecorder::flush);
    }

    void flush() {
        timer_.stop();
        if (!pending_)
            return;
        const QPoint p = *pending_;
        pending_.reset();
        if (p == stored_ || still_placed(p))
            return;
        store_position(p);
        stored_ = p;
        placements_.clear();
    }

    // The close writes the position itself; a move still waiting would only repeat it.
    void stored(QPoint p) {
        timer_.stop();
        pending_.reset();
        stored_ = p;
        placements_.clear();
    }

    // Put there at start because the remembered place is not wholly on a screen now: the file keeps that
    // place (its screen may come back) until the user moves the window. The window reports the start's
    // places in any order, so none of them counts as a move.
    void placed(QPoint p) {
        stored_ = p;
        placements_.push_back(p);
    }
    bool still_placed(QPoint p) const {
        return std::find(placements_.begin(), placements_.end(), p) != placements_.end();
    }

private:
    QTimer timer_;
    std::optional<QPoint> pending_;
    QPoint stored_;
    std::vector<QPoint> placements_;
};

} // namespace

Status setup_tray(shell::ShellApp& app) {
    const QPixmap image(kImage);
    if (image.isNull())
        return Status::fail("the tray image cannot be decoded");
    const QIcon icon(image);
    QApplication::setWindowIcon(icon);
    if (shell::ShellWindow* w = main_window(app))
        w->setWindowIcon(icon);

    auto* tray = new QSystemTrayIcon(icon);
    tray->setToolTip("Murmelo");
    auto* menu = new QMenu();
    // Both hold native widgets, which must go while the application object still stands: at quit, not
    // with the application's children after it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [tray, menu] {
        delete tray;
        delete menu;
    });
    const std::pair<const char*, const char*> items[] = {
        {"open", "Open"}, {"mini_mode", "Mini Mode"}, {"quit", "Quit"}};
    for (const auto& [id, text] : items) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setObjectName(id);
        QObject::connect(action, &QAction::triggered, tray,
                         [&app, id = QString::fromUtf8(id)] { on_menu_item(app, id); });
    }
    tray->setContextMenu(menu);
    QObject::connect(tray, &QSystemTrayIcon::activated, tray,
                     [&app](QSystemTrayIcon::ActivationReason reason) {
                         // The context click opens the menu; bringing the window forward then would take the
                         // menu's focus.
                         if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::MiddleClick)
                             return;
                         if (shell::ShellWindow* w = main_window(app))
                             w->bring_to_front();
                     });
    // Shown even without a tray host: the icon appears when one starts later.
    tray->show();
    tray_icon = tray;
    return Status::ok();
}

void placed_again(shell::ShellWindow& main_window, QPoint physical) {
    // Found by name: the recorder has no meta-object of its own for a typed lookup.
    if (auto* recorder = main_window.findChild<QObject*>(MoveRecorder::kName, Qt::FindDirectChildrenOnly))
        static_cast<MoveRecorder*>(recorder)->placed(physical);
}

void attach_window_events(shell::ShellApp&, shell::ShellWindow& main_window, std::optional<QPoint> placed) {
    const config::UserConfig c = config::get_config();
    const manifest::WindowDefinition& spec = manifest::main_window();
    const double scale = main_window.devicePixelRatioF();
    const QPoint start = c.window_x && c.window_y ? QPoint(static_cast<int>(std::lround(*c.window_x)),
                                                           static_cast<int>(std::lround(*c.window_y)))
                                                  : QPoint(static_cast<int>(std::lround(spec.x * scale)),
                                                           static_cast<int>(std::lround(spec.y * scale)));
    auto* recorder = new MoveRecorder(main_window, start);
    if (placed && *placed != start)
        recorder->placed(*placed);

    shell::ShellWindow* window = &main_window;
    window->set_close_filter([window, recorder] {
        const QPoint p = window->outer_position_physical();
        if (!recorder->still_placed(p)) {
            store_position(p);
            recorder->stored(p);
        }
        // Without a tray a hidden window could never be reached again: then the close ends the application.
        if (!tray_can_restore())
            return false;
        window->hide();
        return true;
    });
}

} // namespace murmelo::tray
