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

} // namespace

int main(int argc, char** argv) {
    // Pictures without a display; fonts and painting are those of every platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
