// The host-painted mini bar alone, moved 60 times a second by a made-up level, as a window of its own or in
// a window that also holds a (hidden) web view as the app's main window does: what the bar's painting and
// the window's composition cost. Prints one JSON line: CPU of this process and paint times.
#include "bar_widget.h"
#include "scene_renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedLayout>
#include <QTimer>
#include <QWebEngineView>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class TimedBar final : public murmelo::mini_bar::BarWidget {
public:
    std::vector<double> paints;
    bool measuring = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        QElapsedTimer t;
        t.start();
        BarWidget::paintEvent(event);
        if (measuring)
            paints.push_back(t.nsecsElapsed() / 1e6);
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * (v.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    bool with_view = false;
    double seconds = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--with-view") == 0)
            with_view = true;
        else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof(argv[++i]);
    }
    shell::draw_scene_in_software_without_gpu();

    auto* bar = new TimedBar;
    QWidget* window = bar;
    if (with_view) {
        window = new QWidget;
        auto* stack = new QStackedLayout(window);
        stack->setContentsMargins(0, 0, 0, 0);
        auto* view = new QWebEngineView(window);
        view->setHtml("<body style='background:#080c14'></body>");
        stack->addWidget(view);
        stack->addWidget(bar);
        stack->setCurrentWidget(bar);
    }
    window->setWindowTitle("Murmelo bench bar");
    window->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->resize(280, 44);
    murmelo::mini_bar::BarState state;
    state.zone = "GOOD";
    state.badge = "GOOD";
    state.active = true;
    state.seconds = 1;
    bar->set_state(state);
    window->show();

    // A speech-like course of levels, one per 1/60 s, and the page's record once a second (its clock).
    QElapsedTimer clock;
    clock.start();
    QTimer levels;
    levels.setTimerType(Qt::PreciseTimer);
    int n = 0;
    QObject::connect(&levels, &QTimer::timeout, [&] {
        const double target = clock.elapsed() * 60.0 / 1000;
        while (n < target) {
            ++n;
            bar->set_level(std::clamp(45 + 18 * std::sin(n * 0.37) + 8 * std::sin(n * 1.3), 0.0, 100.0));
        }
    });
    levels.start(16);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++state.seconds;
        bar->set_state(state);
    });
    tick.start(1000);

    double cpu_start = 0;
    qint64 wall_start = 0;
    QTimer::singleShot(2000, [&] {
        bar->measuring = true;
        cpu_start = cpu_seconds();
        wall_start = clock.elapsed();
    });
    QTimer::singleShot(int(2000 + seconds * 1000), [&] {
        const double cpu = cpu_seconds() - cpu_start;
        const double wall = (clock.elapsed() - wall_start) / 1000.0;
        std::printf("{\"case\":\"%s\",\"cpu_percent\":%.2f,\"paints\":%zu,\"paint_median_ms\":%.4f,"
                    "\"paint_p99_ms\":%.4f}\n",
                    with_view ? "bar beside a web view" : "bar alone", 100 * cpu / wall, bar->paints.size(),
                    percentile(bar->paints, 0.5), percentile(bar->paints, 0.99));
        std::fflush(stdout);
        app.quit();
    });
    return app.exec();
}
