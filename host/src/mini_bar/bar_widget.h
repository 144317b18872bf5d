// The mini bar painted by the host: the window's compact face over a game or a call. It paints as a native
// meter does (an opaque widget, what does not move cached in pixmaps, each frame an update of the moving
// rectangle only); the page decides everything but the level (BarState) and gets the bar's clicks back.
//
// Contract: every call on the GUI thread. `set_level` may come at any rate (the host's reads, 60 a second);
// the widget repaints only the pixels a change moves, at most once per display frame. Time comes from the
// clock given at construction, so a test can stand the animations still at any instant.
#pragma once

#include "bar_state.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace murmelo::mini_bar {

// What a click or key in the bar asks the page to do.
enum class BarAction { Expand, Start, Stop, Pause, Resume, OpenSponsor, DismissSponsor };
const char* action_name(BarAction action);

// Milliseconds on a steady clock.
using Clock = std::function<qint64()>;

class BarButton;
class SponsorRow;

class BarWidget : public QWidget {
    Q_OBJECT
public:
    explicit BarWidget(Clock clock = {}, QWidget* parent = nullptr);

    void set_state(const BarState& state);
    const BarState& state() const { return state_; }
    // The host's smoothed level, 0–100; it moves the fill while a session runs and is not paused.
    void set_level(double level);
    // The level the fill shows now, as a percentage of the meter (the display scale).
    int shown_percent() const;

    QSize sizeHint() const override;

signals:
    void action(murmelo::mini_bar::BarAction action);
    // A key pressed in the bar, as the page names keys ("Escape", " ", "p", "r").
    void key(const QString& key, bool repeat);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class BarButton;
    friend class SponsorRow;

    struct Layout {
        QRect bar, toggle, pause, meter, info, row;
        // The page lays the texts out in fractions of a pixel: the meter ends where they begin.
        double badge_width = 0, timer_width = 0, info_left = 0, meter_width = 0;
    };

    qint64 now() const;
    void relayout();
    void rebuild_static();
    void render_frame(QImage& image, double pulse_opacity) const;
    void tick();
    void schedule_tick();
    QRect fill_dirty_rect() const;
    QRect moved_rect(int from_px, int to_px) const;
    void ensure_fill(const QColor& colour);
    QColor fill_colour() const;
    int fill_width(double percent) const;
    double target_percent() const;
    double pulse_opacity() const;
    double row_progress() const;
    void paint_row(QPainter& p) const;
    QPainterPath bar_shape() const;

    Clock clock_;
    BarState state_;
    Layout layout_;
    double host_level_ = 0;
    bool host_level_seen_ = false;

    int shown_percent_ = 0;
    // The fill's colour moves to the zone's over 50 ms.
    QColor from_colour_, to_colour_;
    qint64 colour_since_ = 0;
    int painted_fill_ = -1;
    QRgb painted_colour_ = 0;

    // The frame (border and shadows) changes over 0.15 s; pulses of tiers 2 and 3 blend two frames.
    QPixmap frame_, frame_from_, frame_pulse_, text_;
    QString frame_key_;
    qint64 frame_since_ = -1'000'000;
    qint64 pulse_epoch_ = 0;
    int pulse_period_ms_ = 0;
    qint64 row_since_ = -1'000'000;
    bool had_sponsor_ = false;

    QPixmap glow_, fill_;
    QRgb glow_colour_ = 0;

    QTimer ticker_;
    BarButton* toggle_;
    BarButton* pause_;
    SponsorRow* row_;
};

} // namespace murmelo::mini_bar

Q_DECLARE_METATYPE(murmelo::mini_bar::BarAction)
