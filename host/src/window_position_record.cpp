// Remembers where the main window is: a drag's moves coalesced into one write, the place at a close written
// at once, and the places the start put the window at taken for no move.
#include "window_position_record.h"

#include "config.h"
#include "manifest.h"
#include "shell_window.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace murmelo::window_position {

namespace {

// A drag reports dozens of moves; the file is written once the window has rested this long.
constexpr int kMoveSettleMs = 300;

void store_position(QPoint physical) {
    config::UserConfig c = config::get_config();
    c.window_x = physical.x();
    c.window_y = physical.y();
    (void)config::save_config(c);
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

MoveRecorder* recorder_of(shell::ShellWindow& main_window) {
    // Found by name: the recorder has no meta-object of its own for a typed lookup.
    return static_cast<MoveRecorder*>(
        main_window.findChild<QObject*>(MoveRecorder::kName, Qt::FindDirectChildrenOnly));
}

} // namespace

void remember_moves(shell::ShellWindow& main_window, std::optional<QPoint> placed) {
    const config::UserConfig c = config::get_config();
    const manifest::WindowDefinition& spec = manifest::main_window();
    const QPoint start =
        c.window_x && c.window_y
            ? QPoint(static_cast<int>(std::lround(*c.window_x)), static_cast<int>(std::lround(*c.window_y)))
            : shell::ShellWindow::to_physical(QPointF(spec.x, spec.y), main_window.screen());
    auto* recorder = new MoveRecorder(main_window, start);
    if (placed && *placed != start)
        recorder->placed(*placed);
}

void placed_again(shell::ShellWindow& main_window, QPoint physical) {
    if (MoveRecorder* recorder = recorder_of(main_window))
        recorder->placed(physical);
}

void store_at_close(shell::ShellWindow& main_window) {
    const QPoint p = main_window.outer_position_physical();
    MoveRecorder* recorder = recorder_of(main_window);
    if (recorder && recorder->still_placed(p))
        return;
    store_position(p);
    if (recorder)
        recorder->stored(p);
}

} // namespace murmelo::window_position
