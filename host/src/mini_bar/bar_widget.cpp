// The mini bar painted by the host, as a native meter paints: the frame, the buttons' separators and the
// texts are cached in pixmaps, and a new level repaints the fill's rectangle alone.
#include "bar_widget.h"

#include "theme_colours.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QToolTip>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace murmelo::mini_bar {

namespace {

constexpr int kBarHeight = 44;
constexpr int kRowHeight = 36;
constexpr int kButtonWidth = 32;
constexpr double kRadius = 12;
// Transitions and animations of the page's stylesheet.
constexpr qint64 kFillMs = 50;
constexpr qint64 kFrameMs = 150;
constexpr qint64 kRowMs = 200;
// A CSS shadow's blur as the page's engine (Skia) draws it: a Gaussian of σ = 0.57735 · blur / 2 + 0.5.
constexpr double blur_sigma(double blur) {
    return 0.57735 * blur / 2 + 0.5;
}
// The fill's glow: "0 0 8px" at the colour's alpha 0x80; σ = 4 matches the page's pictures best.
constexpr double kGlowSigma = 4;
constexpr int kGlowReach = 12;

QColor argb(std::uint32_t c) {
    return QColor::fromRgba(c);
}

QColor with_alpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// CSS's cubic-bézier timing functions, solved for y at x.
double bezier(double x, double x1, double y1, double x2, double y2) {
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    auto at = [](double t, double a, double b) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    double lo = 0, hi = 1, t = x;
    for (int i = 0; i < 30; ++i) {
        t = (lo + hi) / 2;
        if (at(t, x1, x2) < x)
            lo = t;
        else
            hi = t;
    }
    return at(t, y1, y2);
}
double ease(double x) {
    return bezier(x, 0.25, 0.1, 0.25, 1);
}
double ease_in_out(double x) {
    return bezier(x, 0.42, 0, 0.58, 1);
}
double ease_out(double x) {
    return bezier(x, 0, 0, 0.58, 1);
}

// The share of a Gaussian blur of σ that lies beyond `d` (a straight edge's shadow at distance d).
double beyond(double d, double sigma) {
    return 0.5 * std::erfc(d / (sigma * std::sqrt(2.0)));
}

// Signed distance from a point to a rounded rectangle (negative inside).
double rounded_distance(double x, double y, const QRectF& r, double radius) {
    const double qx = std::abs(x - r.center().x()) - (r.width() / 2 - radius);
    const double qy = std::abs(y - r.center().y()) - (r.height() / 2 - radius);
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

QColor blend(QColor under, QColor over, double alpha) {
    const double a = std::clamp(alpha * over.alphaF(), 0.0, 1.0);
    return QColor::fromRgbF(float(under.redF() * (1 - a) + over.redF() * a),
                            float(under.greenF() * (1 - a) + over.greenF() * a),
                            float(under.blueF() * (1 - a) + over.blueF() * a));
}

QColor mix(QColor a, QColor b, double t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The theme's monospace stack as the page's engine resolves it: the first family installed, else the
// system's monospace face.
QFont mono_font(double pixels, bool bold) {
    // Resolved once: the font database's list is long to ask for.
    static const QStringList families = [] {
        QStringList found;
        const QStringList installed = QFontDatabase::families();
        for (QString family : QString::fromUtf8(theme::font_mono).split(',')) {
            family = family.trimmed().remove('"');
            // A var(--font-cjk-mono) stack is left to Qt's own fallback for the glyphs a face lacks.
            if (!family.startsWith(QLatin1String("var(")) && installed.contains(family, Qt::CaseInsensitive))
                found << family;
        }
        if (found.isEmpty())
            found << QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        return found;
    }();
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(int(pixels));
    font.setBold(bold);
    // As the page's engine renders text here: outlines fitted to the pixel grid vertically only.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

// Where a line of `font` centred on `mid` puts its baseline, as the page lays out a line 1.5 times the
// font's size high: half the leading above the ascent, on a whole device pixel.
double css_baseline(const QFont& font, double mid, double dpr) {
    const QFontMetricsF m(font);
    const double line = font.pixelSize() * 1.5;
    const double top = mid - line / 2 + (line - m.ascent() - m.descent()) / 2;
    return std::round((top + m.ascent()) * dpr) / dpr;
}

// The page's square-root mapping of a level to the meter's percent.
int display_scale(double level) {
    return int(std::floor(std::sqrt(std::max(0.0, level) / 100) * 100 + 0.5));
}

qint64 steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

const char* action_name(BarAction action) {
    switch (action) {
    case BarAction::Expand:
        return "expand";
    case BarAction::Start:
        return "start";
    case BarAction::Stop:
        return "stop";
    case BarAction::Pause:
        return "pause";
    case BarAction::Resume:
        return "resume";
    case BarAction::OpenSponsor:
        return "openSponsor";
    case BarAction::DismissSponsor:
        return "dismissSponsor";
    }
    return "";
}

// A bar control that repaints when the pointer comes and goes (the hover tints are painted, not styled).
class HoverButton : public QAbstractButton {
public:
    explicit HoverButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    virtual void hover_changed() { update(); }
    void enterEvent(QEnterEvent* e) override {
        hover_changed();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        hover_changed();
        QAbstractButton::leaveEvent(e);
    }
};

// The start/stop and pause/resume buttons: transparent over the bar, their glyph and hover tint their own.
class BarButton final : public HoverButton {
public:
    enum class Glyph { Play, Stop, Pause };
    BarButton(BarWidget* bar) : HoverButton(bar), bar_(bar) {}
    void set_look(Glyph glyph, std::uint32_t colour, std::uint32_t hover, const QString& name) {
        glyph_ = glyph;
        colour_ = colour;
        hover_ = hover;
        setToolTip(name);
        setAccessibleName(name);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            // Clipped to the bar's inner shape, as the page's overflow clips the button's corner.
            p.setClipPath(bar_->bar_shape().translated(-pos()));
            p.fillRect(QRect(0, 0, width() - 1, height()), argb(hover_));
            p.setClipping(false);
        }
        // A 10 × 10 glyph box centred in the button's content (its right border excluded).
        p.translate(std::floor((width() - 1 - 10) / 2.0 + 0.5), std::floor((height() - 10) / 2.0));
        p.setPen(Qt::NoPen);
        p.setBrush(argb(colour_));
        switch (glyph_) {
        case Glyph::Play: {
            const QPointF points[] = {{2, 0}, {10, 5}, {2, 10}};
            p.drawPolygon(points, 3);
            break;
        }
        case Glyph::Stop:
            p.drawRoundedRect(QRectF(1, 1, 8, 8), 1, 1);
            break;
        case Glyph::Pause:
            p.drawRoundedRect(QRectF(1, 1, 3, 8), 0.5, 0.5);
            p.drawRoundedRect(QRectF(6, 1, 3, 8), 0.5, 0.5);
            break;
        }
    }

private:
    BarWidget* bar_;
    Glyph glyph_ = Glyph::Play;
    std::uint32_t colour_ = theme::zone_good;
    std::uint32_t hover_ = 0;
};

// The sponsor row under the bar: a link (the whole row) holding its dismiss button.
class SponsorRow final : public HoverButton {
public:
    SponsorRow(BarWidget* bar) : HoverButton(bar), bar_(bar), dismiss_(new Dismiss(this)) {
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        connect(this, &QAbstractButton::clicked, bar, [bar] { emit bar->action(BarAction::OpenSponsor); });
        connect(dismiss_, &QAbstractButton::clicked, bar,
                [bar] { emit bar->action(BarAction::DismissSponsor); });
    }
    void set_texts(const QString& line, const QString& visit, const QString& dismiss) {
        setAccessibleName(line);
        setAccessibleDescription(visit);
        dismiss_->setToolTip(dismiss);
        dismiss_->setAccessibleName(dismiss);
    }
    // Inside the row's 1 px border and 8 px padding, centred in the row's height.
    void place() { dismiss_->setGeometry(width() - 1 - 8 - 20, (height() - 20) / 2, 20, 20); }
    QAbstractButton* dismiss() const { return dismiss_; }

protected:
    // The bar paints the row (its slide-in moves it as one); the row only tells the bar its hover changed.
    void paintEvent(QPaintEvent*) override {}
    void hover_changed() override { bar_->update(geometry()); }
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    class Dismiss final : public HoverButton {
    public:
        explicit Dismiss(SponsorRow* row) : HoverButton(row), row_(row) {}

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            const double opacity = row_->bar_->row_progress();
            p.setOpacity(ease_out(opacity));
            p.translate(0, -4 * (1 - ease_out(opacity)));
            if (underMouse()) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(255, 255, 255, 0x0f));
                p.drawRoundedRect(rect(), 4, 4);
            }
            QFont font;
            font.setPixelSize(14);
            p.setFont(font);
            p.setPen(argb(underMouse() ? theme::text_primary : theme::text_muted));
            p.drawText(rect().adjusted(0, -1, 0, -1), Qt::AlignCenter, QStringLiteral("×"));
        }

    private:
        SponsorRow* row_;
    };

    BarWidget* bar_;
    Dismiss* dismiss_;
};

namespace {

// What a screen reader gets for the bar: a panel named by its state ("GOOD, 4:07") whose press expands the
// window, holding its buttons, the meter and the sponsor link.
class BarAccessible final : public QAccessibleWidget {
public:
    explicit BarAccessible(BarWidget* bar) : QAccessibleWidget(bar, QAccessible::Grouping) {
        addControllingSignal(QStringLiteral("action(murmelo::mini_bar::BarAction)"));
    }
    BarWidget* bar() const { return static_cast<BarWidget*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return q(spoken_state(bar()->state()));
        if (t == QAccessible::Description) {
            // The microphone's fault or state, in full, before the hint a sighted user gets as a tooltip.
            const BarState& s = bar()->state();
            return s.badge_tooltip.empty() ? q(s.text.expand) : q(s.badge_tooltip + " " + s.text.expand);
        }
        return QAccessibleWidget::text(t);
    }
    // Only what shows: the pause button while a session runs, the sponsor row while it is in.
    QList<QWidget*> shown() const {
        QList<QWidget*> list;
        for (QObject* o : widget()->children())
            if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisibleTo(widget()))
                list << w;
        return list;
    }
    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto list = shown();
        return index >= 0 && index < list.size() ? QAccessible::queryAccessibleInterface(list[index])
                                                 : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(shown().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction())
            emit bar()->action(BarAction::Expand);
    }
};

QAccessibleInterface* bar_accessible(const QString& class_name, QObject* object) {
    if (class_name == QLatin1String("murmelo::mini_bar::BarWidget") && object && object->isWidgetType())
        return new BarAccessible(static_cast<BarWidget*>(object));
    return nullptr;
}

} // namespace

BarWidget::BarWidget(Clock clock, QWidget* parent)
    : QWidget(parent), clock_(clock ? std::move(clock) : Clock(steady_ms)), toggle_(new BarButton(this)),
      pause_(new BarButton(this)), row_(new SponsorRow(this)) {
    static const bool factory = [] {
        QAccessible::installFactory(bar_accessible);
        return true;
    }();
    (void)factory;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    connect(toggle_, &QAbstractButton::clicked, this,
            [this] { emit action(state_.active ? BarAction::Stop : BarAction::Start); });
    connect(pause_, &QAbstractButton::clicked, this,
            [this] { emit action(state_.paused ? BarAction::Resume : BarAction::Pause); });
    ticker_.setSingleShot(true);
    ticker_.setTimerType(Qt::PreciseTimer);
    connect(&ticker_, &QTimer::timeout, this, [this] { tick(); });
    from_colour_ = to_colour_ = argb(zone_colour(state_.zone));
    pulse_epoch_ = now();
    set_state(state_);
}

qint64 BarWidget::now() const {
    return clock_();
}

QSize BarWidget::sizeHint() const {
    return QSize(280, kBarHeight);
}

void BarWidget::set_state(const BarState& next) {
    const BarState before = state_;
    state_ = next;
    const qint64 t = now();
    const bool frame_changed = before.zone != next.zone || (before.tier >= 1) != (next.tier >= 1) ||
                               (before.tier >= 2) != (next.tier >= 2) || before.active != next.active;
    if (frame_changed && !frame_.isNull()) {
        // The border and shadow move to the new look over 0.15 s, from what shows now.
        frame_from_ = frame_;
        frame_since_ = t;
    }
    const int period = next.tier >= 3 ? 500 : next.tier == 2 ? 1000 : 0;
    if (period != pulse_period_ms_) {
        // The page's pulse restarts whenever its animation changes.
        pulse_period_ms_ = period;
        pulse_epoch_ = t;
    }
    if (next.sponsor && !had_sponsor_)
        row_since_ = t;
    had_sponsor_ = next.sponsor.has_value();

    const QColor target = argb(zone_colour(next.zone));
    if (target != to_colour_) {
        from_colour_ = fill_colour();
        to_colour_ = target;
        colour_since_ = t;
    }
    if (!next.active && before.active)
        host_level_seen_ = false;

    toggle_->set_look(next.active ? BarButton::Glyph::Stop : BarButton::Glyph::Play,
                      next.active ? theme::zone_too_loud : theme::zone_good,
                      next.active ? (theme::zone_too_loud & 0x00ffffff) | 0x14000000
                                  : (theme::zone_good & 0x00ffffff) | 0x14000000,
                      q(next.active ? next.text.stop : next.text.start));
    pause_->set_look(next.paused ? BarButton::Glyph::Play : BarButton::Glyph::Pause, theme::zone_good,
                     (theme::zone_good & 0x00ffffff) | 0x14000000,
                     q(next.paused ? next.text.resume : next.text.pause));
    pause_->setVisible(next.active);
    row_->setVisible(next.sponsor.has_value());
    if (next.sponsor)
        row_->set_texts(q(next.sponsor->brand + " — " + next.sponsor->title), q(next.text.visit),
                        q(next.text.dismiss));
    setToolTip(q(next.text.expand));

    relayout();
    rebuild_static();
    if (before.badge != next.badge || before.seconds != next.seconds) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    // The idle bar shows the store's level; a running one the host's.
    shown_percent_ = int(target_percent());
    update();
    schedule_tick();
}

void BarWidget::set_level(double level) {
    host_level_ = level;
    host_level_seen_ = true;
    if (!state_.active || state_.paused)
        return;
    // The width follows each level at once, as the page's meter did; only the colour takes its 50 ms.
    shown_percent_ = display_scale(level);
    const int px = fill_width(shown_percent_);
    if (px == painted_fill_)
        return;
    // Only the pixels between the fill's old and new ends change (and the glow past them).
    update(painted_fill_ < 0 ? fill_dirty_rect() : moved_rect(painted_fill_, px));
    if (px == 0 || painted_fill_ == 0)
        update(QRect(layout_.meter.left() - kGlowReach, layout_.meter.top(), kGlowReach + 1,
                     layout_.meter.height()));
}

double BarWidget::target_percent() const {
    if (state_.active && host_level_seen_)
        return display_scale(host_level_);
    return display_scale(state_.level);
}

int BarWidget::shown_percent() const {
    return shown_percent_;
}

QColor BarWidget::fill_colour() const {
    const double progress = std::clamp(double(now() - colour_since_) / kFillMs, 0.0, 1.0);
    return mix(from_colour_, to_colour_, ease(progress));
}

int BarWidget::fill_width(double percent) const {
    // The page's cover lands on the whole pixel where a fill as wide as the level would end.
    const double dpr = devicePixelRatioF();
    return int(std::lround(layout_.meter_width * dpr * percent / 100));
}

double BarWidget::pulse_opacity() const {
    if (pulse_period_ms_ == 0)
        return 0;
    const double phase = double((now() - pulse_epoch_) % pulse_period_ms_) / pulse_period_ms_;
    // miniPulse: 0 → 1 at 50 % → 0, each half eased in and out.
    return phase < 0.5 ? ease_in_out(phase * 2) : 1 - ease_in_out((phase - 0.5) * 2);
}

double BarWidget::row_progress() const {
    return std::clamp(double(now() - row_since_) / kRowMs, 0.0, 1.0);
}

QPainterPath BarWidget::bar_shape() const {
    QPainterPath path;
    path.addRoundedRect(QRectF(layout_.bar).adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    return path;
}

void BarWidget::relayout() {
    const int w = std::min(width(), 280);
    Layout l;
    l.bar = QRect(0, 0, w, kBarHeight);
    l.toggle = QRect(1, 1, kButtonWidth, kBarHeight - 2);
    l.pause = state_.active ? QRect(1 + kButtonWidth, 1, kButtonWidth, kBarHeight - 2) : QRect();
    const int buttons_end = state_.active ? 1 + 2 * kButtonWidth : 1 + kButtonWidth;
    const QFontMetricsF badge(mono_font(9, true));
    const QFontMetricsF timer(mono_font(10, false));
    // Letter spacing follows every letter, the last one included.
    const QString badge_text = q(state_.badge);
    l.badge_width = badge.horizontalAdvance(badge_text) + 0.5 * badge_text.size();
    l.timer_width = state_.seconds > 0 ? timer.horizontalAdvance(q(mini_clock(state_.seconds))) : 0;
    const double info_width = 8 + l.badge_width + (state_.seconds > 0 ? 6 + l.timer_width : 0) + 10;
    l.info_left = w - 1 - info_width;
    const int info_left = int(std::floor(l.info_left));
    l.info = QRect(info_left, 1, w - 1 - info_left, kBarHeight - 2);
    l.meter_width = std::max(0.0, l.info_left - buttons_end);
    l.meter = QRect(buttons_end, 1, int(std::ceil(l.meter_width)), kBarHeight - 2);
    l.row = state_.sponsor ? QRect(0, kBarHeight, w, kRowHeight) : QRect();
    layout_ = l;
    toggle_->setGeometry(l.toggle);
    if (state_.active)
        pause_->setGeometry(l.pause);
    if (state_.sponsor) {
        row_->setGeometry(l.row);
        row_->place();
    }
}

void BarWidget::render_frame(QImage& image, double pulse) const {
    const double dpr = image.devicePixelRatio();
    const QRectF bar(layout_.bar);
    const QColor zone = argb(zone_colour(state_.zone));
    const QColor red = argb(theme::zone_too_loud);
    const QColor base = argb(theme::bg_base);
    // The bar's own shadow ("0 0 4px" in the zone's colour at 0x20, or red at 0x4d from tier 2) and, from
    // tier 2, the pulse's wide red glow ("0 0 16px" at 0xb3): both show only outside the rounded corners.
    const QColor shadow = state_.tier >= 2 ? with_alpha(red, 0x4d) : with_alpha(zone, 0x20);
    const double shadow_sigma = blur_sigma(4);
    image.fill(base);
    for (int py = 0; py < image.height(); ++py) {
        const double y = (py + 0.5) / dpr;
        if (y > bar.bottom() + 1)
            break;
        for (int px = 0; px < image.width(); ++px) {
            const double x = (px + 0.5) / dpr;
            const double d = rounded_distance(x, y, bar, kRadius);
            if (d < -1.5)
                continue;
            QColor c = base;
            if (pulse > 0)
                c = blend(c, with_alpha(red, 0xb3), pulse * beyond(d, blur_sigma(16)));
            c = blend(c, shadow, beyond(d, shadow_sigma));
            image.setPixelColor(px, py, c);
        }
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QPainterPath outer;
    outer.addRoundedRect(bar, kRadius, kRadius);
    QPainterPath inner;
    inner.addRoundedRect(bar.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    p.fillPath(outer, argb(theme::bg_card));
    const QColor border = state_.tier >= 1 ? red : with_alpha(zone, 0x40);
    p.fillPath(outer.subtracted(inner), border);
    // The buttons' right borders.
    p.setClipPath(inner);
    const QColor hairline = argb(theme::bg_border);
    p.fillRect(QRectF(layout_.toggle.right(), 1, 1, kBarHeight - 2), hairline);
    if (state_.active)
        p.fillRect(QRectF(layout_.pause.right(), 1, 1, kBarHeight - 2), hairline);
}

void BarWidget::rebuild_static() {
    const double dpr = devicePixelRatioF();
    const QSize size(std::max(1, width()), std::max(1, height()));
    // The frame changes with the zone, the alert's look, the buttons shown, the size and the scale alone:
    // the clock's every second redraws only the texts.
    const QString key = QStringLiteral("%1 %2 %3 %4x%5 %6 %7")
                            .arg(q(state_.zone))
                            .arg(std::min(state_.tier, 2))
                            .arg(state_.active)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dpr)
                            .arg(layout_.toggle.right());
    if (key != frame_key_ || frame_.isNull()) {
        frame_key_ = key;
        auto image = [&] {
            QImage i((QSizeF(size) * dpr).toSize(), QImage::Format_RGB32);
            i.setDevicePixelRatio(dpr);
            return i;
        };
        QImage frame = image();
        render_frame(frame, 0);
        frame_ = QPixmap::fromImage(frame);
        if (state_.tier >= 2) {
            QImage pulse = image();
            render_frame(pulse, 1);
            frame_pulse_ = QPixmap::fromImage(pulse);
        } else {
            frame_pulse_ = QPixmap();
        }
    }

    // The texts lie over the fill's glow: a layer of their own.
    QImage text((QSizeF(layout_.info.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    text.setDevicePixelRatio(dpr);
    text.fill(Qt::transparent);
    QPainter p(&text);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont badge = mono_font(9, true);
    badge.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const double mid = layout_.info.height() / 2.0;
    const double shift = layout_.info_left - layout_.info.left();
    p.setFont(badge);
    p.setPen(state_.badge_tone == BarState::Tone::Alert    ? argb(theme::zone_too_loud)
             : state_.badge_tone == BarState::Tone::Notice ? argb(theme::text_secondary)
                                                           : argb(zone_colour(state_.zone)));
    p.drawText(QPointF(shift + 8, css_baseline(badge, mid, dpr)), q(state_.badge));
    if (state_.seconds > 0) {
        const QFont timer = mono_font(10, false);
        p.setFont(timer);
        p.setPen(argb(theme::text_muted));
        p.drawText(QPointF(shift + 8 + layout_.badge_width + 6, css_baseline(timer, mid, dpr)),
                   q(mini_clock(state_.seconds)));
    }
    p.end();
    text_ = QPixmap::fromImage(text);
}

void BarWidget::ensure_fill(const QColor& colour) {
    const double dpr = devicePixelRatioF();
    const int gh = int(std::lround(layout_.meter.height() * dpr));
    const int gw = int(std::lround(kGlowReach * dpr));
    const int fw = int(std::ceil(layout_.meter_width * dpr));
    if (!glow_.isNull() && glow_colour_ == colour.rgba() && glow_.devicePixelRatio() == dpr &&
        glow_.height() == gh && fill_.width() == gw + fw)
        return;
    // "0 0 8px" in the colour at 0x80: a Gaussian falling off past the fill's end and at its top and bottom.
    const double h = layout_.meter.height();
    auto alpha = [&](double x, double y) {
        const double fy = beyond(-y, kGlowSigma) - beyond(h - y, kGlowSigma);
        return (0x80 / 255.0) * beyond(x, kGlowSigma) * fy;
    };
    QImage glow(gw, gh, QImage::Format_ARGB32_Premultiplied);
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx)
            glow.setPixelColor(
                gx, gy,
                with_alpha(colour, int(std::lround(alpha((gx + 0.5) / dpr, (gy + 0.5) / dpr) * 255))));
    glow.setDevicePixelRatio(dpr);
    glow_ = QPixmap::fromImage(glow);
    glow_colour_ = colour.rgba();

    // The whole meter filled, the same glow mirrored on its left.
    QImage fill(gw + fw, gh, QImage::Format_ARGB32_Premultiplied);
    fill.fill(Qt::transparent);
    for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx)
            fill.setPixelColor(gw - 1 - gx, gy, glow.pixelColor(gx, gy));
    fill.setDevicePixelRatio(dpr);
    QPainter p(&fill);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath shape;
    const QRectF body(kGlowReach, 0, fw / dpr, h);
    shape.addRoundedRect(body.adjusted(0, 0, kRadius, 0), kRadius, kRadius);
    QPainterPath cut;
    cut.addRect(body);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillPath(shape.intersected(cut), colour);
    p.end();
    fill_ = QPixmap::fromImage(fill);
}

QRect BarWidget::moved_rect(int from_px, int to_px) const {
    // From the nearer end to the farther one and its glow's reach, on whole logical pixels.
    const double dpr = devicePixelRatioF();
    const int lo = int(std::floor(std::min(from_px, to_px) / dpr));
    const int hi = int(std::ceil(std::max(from_px, to_px) / dpr));
    return QRect(layout_.meter.left() + lo, layout_.meter.top(), hi - lo + kGlowReach + 1,
                 layout_.meter.height())
        .intersected(fill_dirty_rect());
}

QRect BarWidget::fill_dirty_rect() const {
    // The fill with its glow, which reaches past its end into the texts' area.
    return layout_.meter.adjusted(-kGlowReach, 0, kGlowReach, 0).intersected(rect());
}

void BarWidget::schedule_tick() {
    const qint64 t = now();
    const bool moving = t - colour_since_ < kFillMs || t - frame_since_ < kFrameMs || pulse_period_ms_ > 0 ||
                        (state_.sponsor && t - row_since_ < kRowMs);
    if (moving && !ticker_.isActive())
        ticker_.start(16);
}

void BarWidget::tick() {
    const qint64 t = now();
    if (t - frame_since_ < kFrameMs + 16) {
        update(layout_.bar);
    } else if (pulse_period_ms_ > 0) {
        // Only the corners show the pulse's glow.
        const int c = int(kRadius);
        const QRect b = layout_.bar;
        update(QRect(b.left(), b.top(), c, c));
        update(QRect(b.right() - c + 1, b.top(), c, c));
        update(QRect(b.left(), b.bottom() - c + 1, c, c));
        update(QRect(b.right() - c + 1, b.bottom() - c + 1, c, c));
    }
    if (state_.sponsor && t - row_since_ < kRowMs + 16) {
        update(layout_.row.adjusted(0, 0, 0, 4));
        row_->dismiss()->update();
    }
    const int fill = fill_width(shown_percent());
    const QRgb colour = fill_colour().rgb();
    if (fill != painted_fill_ || colour != painted_colour_)
        update(fill_dirty_rect());
    schedule_tick();
}

void BarWidget::paint_row(QPainter& p) const {
    if (!state_.sponsor)
        return;
    const double progress = ease_out(row_progress());
    p.save();
    p.setOpacity(progress);
    p.translate(0, -4 * (1 - progress));
    const QRectF row(layout_.row);
    QPainterPath outer;
    outer.addRoundedRect(row.adjusted(0, -kRadius, 0, 0), kRadius, kRadius);
    outer = outer.intersected([&] {
        QPainterPath clip;
        clip.addRect(row);
        return clip;
    }());
    QPainterPath inner;
    inner.addRoundedRect(row.adjusted(1, -kRadius, -1, -1), kRadius - 1, kRadius - 1);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(outer, argb(row_->underMouse() ? theme::bg_elevated : theme::bg_card));
    p.fillPath(outer.subtracted(inner), with_alpha(argb(theme::zone_quiet), 0x26));
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont cta = mono_font(9, true);
    const QFont line = mono_font(10, false);
    const QString visit = q(state_.text.visit);
    const double cta_width = QFontMetricsF(cta).horizontalAdvance(visit);
    // The call to action ends 8 px before the dismiss button; one more pixel, as the page's layout measures
    // it.
    const double right = row.right() + 1 - 1 - 8 - 20 - 8 - 1;
    const double text_right = right - cta_width - 8;
    // The page centres the row's line half a pixel above the row's middle.
    const double mid = row.top() + row.height() / 2 - 0.5;
    const double dpr = devicePixelRatioF();
    auto baseline = [&](const QFont& f) { return css_baseline(f, mid, dpr); };
    const QString text = q(state_.sponsor->brand + " — " + state_.sponsor->title);
    p.setFont(line);
    p.setPen(argb(theme::text_secondary));
    // Inside the 1 px border and the 12 px padding.
    const double left = row.left() + 1 + 12;
    p.drawText(QPointF(left, baseline(line)),
               QFontMetricsF(line).elidedText(text, Qt::ElideRight, std::max(0.0, text_right - left)));
    p.setFont(cta);
    p.setPen(argb(theme::zone_quiet));
    p.drawText(QPointF(right - cta_width, baseline(cta)), visit);
    p.restore();
}

void BarWidget::paintEvent(QPaintEvent* event) {
    // Moved to a screen of another scale: the cached pictures are drawn again at its pixels.
    if (frame_.devicePixelRatio() != devicePixelRatioF())
        rebuild_static();
    QPainter p(this);
    const QRect dirty = event->rect();
    const qint64 t = now();
    // The frame, in the middle of its 0.15 s change or with the pulse over it.
    const double frame_t = std::clamp(double(t - frame_since_) / kFrameMs, 0.0, 1.0);
    if (frame_t < 1 && !frame_from_.isNull()) {
        p.drawPixmap(dirty, frame_from_,
                     QRectF(QRectF(dirty).topLeft() * frame_from_.devicePixelRatio(),
                            QSizeF(dirty.size()) * frame_from_.devicePixelRatio()));
        p.setOpacity(ease(frame_t));
    }
    p.drawPixmap(dirty, frame_,
                 QRectF(QRectF(dirty).topLeft() * frame_.devicePixelRatio(),
                        QSizeF(dirty.size()) * frame_.devicePixelRatio()));
    p.setOpacity(1);
    if (!frame_pulse_.isNull()) {
        const double o = pulse_opacity();
        if (o > 0) {
            p.setOpacity(o);
            p.drawPixmap(dirty, frame_pulse_,
                         QRectF(QRectF(dirty).topLeft() * frame_pulse_.devicePixelRatio(),
                                QSizeF(dirty.size()) * frame_pulse_.devicePixelRatio()));
            p.setOpacity(1);
        }
    }
    if (dirty.intersects(layout_.row.adjusted(0, 0, 0, 4)))
        paint_row(p);

    // The fill: its left part from the cached full-width fill (rounded left corners, the glow left of it),
    // the glow past its end from the cached glow. No path is filled per frame.
    const int fill_px = fill_width(shown_percent());
    const QColor colour = fill_colour();
    painted_fill_ = fill_px;
    painted_colour_ = colour.rgb();
    if (fill_px > 0 && dirty.intersects(fill_dirty_rect())) {
        ensure_fill(colour);
        const double dpr = devicePixelRatioF();
        const QPointF origin(layout_.meter.left() - kGlowReach, layout_.meter.top());
        const int left_px = int(std::lround(kGlowReach * dpr)) + fill_px;
        p.drawPixmap(origin, fill_, QRectF(0, 0, left_px, fill_.height()));
        p.drawPixmap(QPointF(layout_.meter.left() + fill_px / dpr, layout_.meter.top()), glow_);
    }
    if (dirty.intersects(layout_.info))
        p.drawPixmap(layout_.info.topLeft(), text_);
}

void BarWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
    rebuild_static();
}

bool BarWidget::event(QEvent* event) {
    // Over the badge, the line behind it (a fault's full text); elsewhere the bar's own tooltip.
    if (event->type() == QEvent::ToolTip && !state_.badge_tooltip.empty()) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (layout_.info.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), q(state_.badge_tooltip), this, layout_.info);
            return true;
        }
    }
    return QWidget::event(event);
}

void BarWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && layout_.bar.contains(event->position().toPoint()))
        emit action(BarAction::Expand);
}

void BarWidget::keyPressEvent(QKeyEvent* event) {
    // The page's own key handling decides; the bar only names the key as the page does.
    QString key;
    switch (event->key()) {
    case Qt::Key_Escape:
        key = QStringLiteral("Escape");
        break;
    case Qt::Key_Space:
        key = QStringLiteral(" ");
        break;
    default:
        key = event->text();
        break;
    }
    if (key.isEmpty())
        return QWidget::keyPressEvent(event);
    emit this->key(key, event->isAutoRepeat());
}

} // namespace murmelo::mini_bar
