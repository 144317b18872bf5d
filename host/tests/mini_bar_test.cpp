// The host-painted mini bar against pictures of the bar as the page drew it (taken from the real app,
// tests/app/miniBarReferences.refs.ts), state by state, at the scale this process runs at (CTest runs the
// program at 1 and 2); and what the bar tells a screen reader. Side-by-side pictures (reference, host,
// difference) go to test-output/mini_bar/.
#include "bar_state.h"
#include "bar_widget.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using murmelo::mini_bar::BarAction;
using murmelo::mini_bar::BarState;
using murmelo::mini_bar::BarWidget;

namespace {

struct Case {
    const char* name;
    const char* zone;
    const char* badge;
    double level;
    int tier;
    bool active, paused;
    int seconds;
    int pulse_at;
    bool sponsor;
};

// The states the references were taken in (host/tests/fixtures/mini_bar/states.json), with the zone the
// page's table gives each level at the default limit of 70.
const Case kCases[] = {
    {"idle", "SILENT", "SILENT", 0, 0, false, false, 0, 0, false},
    {"silent", "SILENT", "SILENT", 8, 0, true, false, 247, 0, false},
    {"quiet", "QUIET", "QUIET", 30, 0, true, false, 247, 0, false},
    {"good", "GOOD", "GOOD", 50, 0, true, false, 247, 0, false},
    {"loud", "LOUD", "LOUD", 66, 0, true, false, 247, 0, false},
    {"too-loud", "TOO_LOUD", "TOO LOUD", 85, 1, true, false, 247, 0, false},
    {"paused", "GOOD", "PAUSED", 50, 0, true, true, 3725, 0, false},
    {"tier2-start", "TOO_LOUD", "TOO LOUD", 85, 2, true, false, 247, 0, false},
    {"tier2-peak", "TOO_LOUD", "TOO LOUD", 85, 2, true, false, 247, 500, false},
    {"tier3-peak", "TOO_LOUD", "TOO LOUD", 95, 3, true, false, 247, 250, false},
    {"sponsor-idle", "SILENT", "SILENT", 0, 0, false, false, 0, 0, true},
    {"sponsor-good", "GOOD", "GOOD", 50, 0, true, false, 62, 0, true},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

BarState state_of(const Case& c) {
    BarState s;
    s.zone = c.zone;
    s.badge = c.badge;
    s.tier = c.tier;
    s.active = c.active;
    s.paused = c.paused;
    s.seconds = c.seconds;
    s.level = c.level;
    if (c.sponsor)
        s.sponsor =
            murmelo::mini_bar::Sponsor{"Calm Voice", "Keep your volume steady when the game gets loud"};
    return s;
}

// A bar on a clock the test moves, in the state `c`, its transitions ended and its pulse at its phase.
struct Shown {
    qint64 t = 1'000'000;
    BarWidget bar{[this] { return t; }};
    explicit Shown(const Case& c) {
        bar.resize(280, c.sponsor ? 84 : 44);
        bar.set_state(state_of(c));
        // As the reference was driven: levels first, the paused state after them.
        if (c.active) {
            BarState running = state_of(c);
            running.paused = false;
            bar.set_state(running);
            bar.set_level(c.level);
            bar.set_state(state_of(c));
        }
        // Transitions end; the pulse, started with the tier, stands at its phase.
        t += 1000 + c.pulse_at;
        bar.show();
    }
    QImage picture() {
        QImage image = bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Compared and saved pixel for pixel, whatever the scale.
        image.setDevicePixelRatio(1);
        return image;
    }
};

struct Difference {
    // Pixels whose largest channel differs by more than 48 of 255, in per mille; the mean difference.
    double far_per_mille = 0;
    double mean = 0;
};

Difference compare(const QImage& a, const QImage& b, QImage* diff) {
    Difference d;
    if (a.size() != b.size())
        return {1000, 255};
    *diff = QImage(a.size(), QImage::Format_RGB32);
    long far = 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int m = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            sum += m;
            if (m > 48)
                ++far;
            diff->setPixel(x, y, qRgb(std::min(255, m * 4), std::min(255, m * 4), std::min(255, m * 4)));
        }
    const double n = double(a.width()) * a.height();
    d.far_per_mille = 1000.0 * far / n;
    d.mean = sum / n;
    return d;
}

int scale() {
    return int(std::lround(qApp->devicePixelRatio()));
}

class MiniBarPicture : public ::testing::TestWithParam<Case> {};

TEST_P(MiniBarPicture, MatchesThePageDrawnBar) {
    const Case& c = GetParam();
    const QString fixtures =
        QStringLiteral(MURMELO_SOURCE_DIR "/host/tests/fixtures/mini_bar/scale%1/").arg(scale());
    QImage reference(fixtures + c.name + ".png");
    ASSERT_FALSE(reference.isNull()) << "no reference " << c.name;
    reference = reference.convertToFormat(QImage::Format_RGB32);
    Shown shown(c);
    const QImage host = shown.picture();
    ASSERT_EQ(host.size(), reference.size());
    QImage diff;
    const Difference d = compare(reference, host, &diff);

    QDir().mkpath(QStringLiteral(MURMELO_SOURCE_DIR "/test-output/mini_bar"));
    QImage side(reference.width() * 3 + 8, reference.height(), QImage::Format_RGB32);
    side.fill(Qt::white);
    QPainter p(&side);
    p.drawImage(0, 0, reference);
    p.drawImage(reference.width() + 4, 0, host);
    p.drawImage(2 * reference.width() + 8, 0, diff);
    p.end();
    side.save(
        QStringLiteral(MURMELO_SOURCE_DIR "/test-output/mini_bar/scale%1-%2.png").arg(scale()).arg(c.name));

    RecordProperty("far_per_mille", std::to_string(d.far_per_mille));
    std::printf("%-14s scale %d: %.1f ‰ of pixels off by more than 48, mean difference %.2f\n", c.name,
                scale(), d.far_per_mille, d.mean);
    // Anti-aliasing of glyphs and curves differs between the page's engine and Qt's painter, and at scale 1
    // the two place a glyph's baseline a pixel apart now and then: edges may differ, never a part of the
    // layout (a glyph, the fill or the row a pixel off already costs more than these).
    EXPECT_LT(d.far_per_mille, scale() == 1 ? 20 : 6) << c.name;
    EXPECT_LT(d.mean, scale() == 1 ? 3.5 : 2.0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(States, MiniBarPicture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

// The mean red of the corner outside the bar's rounded edge, where the pulse's glow shows.
double corner_red(const QImage& image) {
    const int n = image.height() / 8;
    double sum = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            sum += qRed(image.pixel(x, y));
    return sum / (n * n);
}

TEST(MiniBarPulse, GlowsInTheCornersAtItsPeakAsThePageDid) {
    const QString fixtures =
        QStringLiteral(MURMELO_SOURCE_DIR "/host/tests/fixtures/mini_bar/scale%1/").arg(scale());
    const Case& start = kCases[7];
    const Case& peak = kCases[8];
    ASSERT_STREQ(peak.name, "tier2-peak");
    const double ref_start = corner_red(QImage(fixtures + start.name + ".png"));
    const double ref_peak = corner_red(QImage(fixtures + peak.name + ".png"));
    Shown at_start(start), at_peak(peak);
    const double host_start = corner_red(at_start.picture());
    const double host_peak = corner_red(at_peak.picture());
    EXPECT_GT(ref_peak - ref_start, 15);
    EXPECT_NEAR(host_peak - host_start, ref_peak - ref_start, 12);
}

// Clicks where a user clicks: on a button, the button's; elsewhere on the bar, the bar's.
void click(BarWidget& bar, QPoint at) {
    QWidget* target = bar.childAt(at);
    if (!target)
        target = &bar;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&bar, at));
}

TEST(MiniBarInput, EachPartAsksThePageForItsAction) {
    const struct {
        const char* state;
        QPoint at;
        BarAction action;
    } cases[] = {
        {"idle", {16, 22}, BarAction::Start},
        {"good", {16, 22}, BarAction::Stop},
        {"good", {48, 22}, BarAction::Pause},
        {"paused", {48, 22}, BarAction::Resume},
        {"good", {140, 22}, BarAction::Expand},
        {"sponsor-good", {80, 62}, BarAction::OpenSponsor},
        {"sponsor-good", {261, 62}, BarAction::DismissSponsor},
    };
    for (const auto& c : cases) {
        const Case* state = std::find_if(std::begin(kCases), std::end(kCases),
                                         [&](const Case& k) { return std::string(k.name) == c.state; });
        Shown shown(*state);
        QSignalSpy spy(&shown.bar, &BarWidget::action);
        click(shown.bar, c.at);
        ASSERT_EQ(spy.size(), 1) << c.state << " at " << c.at.x();
        EXPECT_EQ(spy.at(0).at(0).value<BarAction>(), c.action) << c.state << " at " << c.at.x();
    }
}

TEST(MiniBarInput, KeysGoToThePageByTheirNames) {
    Shown shown(kCases[3]);
    QSignalSpy spy(&shown.bar, &BarWidget::key);
    QTest::keyClick(&shown.bar, Qt::Key_Escape);
    QTest::keyClick(&shown.bar, Qt::Key_Space);
    QTest::keyClick(&shown.bar, Qt::Key_P);
    QTest::keyClick(&shown.bar, Qt::Key_R);
    QStringList keys;
    for (const auto& args : spy)
        keys << args.at(0).toString();
    EXPECT_EQ(keys, QStringList({"Escape", " ", "p", "r"}));
}

TEST(MiniBarLayout, ALongBadgeAndClockLeaveTheMeterRoom) {
    Case c = kCases[6];
    BarState s = state_of(c);
    // Longer than any catalogue's name of the too-loud zone or of the paused state.
    s.badge = "DEMASIADO ALTO";
    s.seconds = 35999;
    Shown shown(c);
    shown.bar.set_state(s);
    shown.bar.set_level(100);
    const QImage image = shown.picture();
    // The fill still shows in the meter, and the clock's last digit stays inside the bar's border.
    const int y = image.height() / 2;
    int fill = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == QColor::fromRgb(0x76, 0xff, 0x03).rgb())
            ++fill;
    EXPECT_GT(fill, 40 * scale());
    EXPECT_EQ(QColor(image.pixel(image.width() - 1 - 4 * scale(), y)).name(), QStringLiteral("#0d1117"));
}

// The badge words of every catalogue (ui/text/*.ts): each fits inside the bar and leaves the meter at
// least a third of it (as a failed start shows them: no clock yet).
TEST(MiniBarLayout, EveryLanguagesBadgeFitsBesideTheMeter) {
    const char* words[] = {"BRAK MIKROFONU", "KEIN MIKRO",   "MİKROFON YOK",  "NO MIC",      "PAS DE MICRO",
                           "SEM MIC",        "SIN MIC",      "НЕТ МИКРОФОНА", "マイクなし",  "无麦克风",
                           "마이크 없음",    "BRAK DŹWIĘKU", "SIN SONIDO",    "ОТКРЫВАЕТСЯ", "OTWIERANIE",
                           "DURAKLATILDI",   "TOO LOUD"};
    for (const char* word : words) {
        Case c = kCases[3];
        Shown shown(c);
        BarState s = state_of(c);
        s.badge = word;
        s.badge_tone = BarState::Tone::Alert;
        s.seconds = 0;
        shown.bar.set_state(s);
        shown.bar.set_level(100);
        const QImage image = shown.picture();
        const int y = image.height() / 2;
        int fill = 0;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == QColor::fromRgb(0x76, 0xff, 0x03).rgb())
                ++fill;
        EXPECT_GT(fill, 280 * scale() / 3) << word;
        // Between the rounded corners, where the column is the card's background unless a glyph reaches it.
        for (int row = 12 * scale(); row < image.height() - 12 * scale(); ++row)
            EXPECT_EQ(QColor(image.pixel(image.width() - 1 - 4 * scale(), row)).name(),
                      QStringLiteral("#0d1117"))
                << word << " reaches the bar's right edge at row " << row;
    }
}

TEST(MiniBarNotice, AFaultShowsItsWordInTheAlertColourItsLineOverTheBadgeAndToAScreenReader) {
    Shown shown(kCases[0]);
    BarState s = state_of(kCases[0]);
    s.badge = "NO MIC";
    s.badge_tooltip = "The chosen microphone was not found. Plug it in or choose another one.";
    s.badge_tone = BarState::Tone::Alert;
    shown.bar.set_state(s);
    const QImage image = shown.picture();
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() * 3 / 4; x < image.width() - 2 * scale(); ++x)
            if (QColor(image.pixel(x, y)).red() > 200 && QColor(image.pixel(x, y)).green() < 80)
                ++red;
    EXPECT_GT(red, 10 * scale() * scale());

    QHelpEvent over_badge(QEvent::ToolTip, QPoint(260, 22), shown.bar.mapToGlobal(QPoint(260, 22)));
    QCoreApplication::sendEvent(&shown.bar, &over_badge);
    EXPECT_EQ(QToolTip::text().toStdString(), s.badge_tooltip);
    QToolTip::hideText();
    EXPECT_EQ(shown.bar.toolTip(), QStringLiteral("Click to expand (Esc)"));

    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&shown.bar);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("NO MIC"));
    EXPECT_TRUE(read->text(QAccessible::Description).startsWith(QString::fromStdString(s.badge_tooltip)));
}

} // namespace

int main(int argc, char** argv) {
    // Pictures without a display; fonts and painting are those of every platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
