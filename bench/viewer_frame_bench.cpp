// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer on a year of logs (test_support/year_of_logs.hpp) at 1400 × 900:
// one wheel step, and one step of a drag, each until both charts are painted
// again, median of many; zoomed in and out again over the year, and panned
// at a week's zoom.
// usage: viewer-frame-bench [--picture PNG] [FOLDER]   (run with QT_QPA_PLATFORM=offscreen)
// FOLDER holds the year already written (year-of-logs FOLDER); else it is written first.
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "median.hpp"
#include "test_support/year_of_logs.hpp"
#include "viewer/chart_view.hpp"
#include "viewer/viewer_window.hpp"
#include "window_basics/settings.hpp"

using bench::median;
using clock_type = std::chrono::steady_clock;

namespace {

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// This thread's CPU time in ms: less swayed than the wall clock by a busy machine.
double cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct frame_times {
    std::vector<double> wall, cpu;
    // Times `frame`, which ends once both charts are painted.
    template <typename F>
    void measure(F frame) {
        const auto start = clock_type::now();
        const double cpu_start = cpu_ms();
        frame();
        wall.push_back(ms_since(start));
        cpu.push_back(cpu_ms() - cpu_start);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int arg = 1;
    const char* picture = argc > 2 && std::strcmp(argv[1], "--picture") == 0 ? argv[2] : nullptr;
    if (picture != nullptr) arg += 2;
    const auto folder = std::filesystem::temp_directory_path() / ("viewer-frame-bench-" + std::to_string(QCoreApplication::applicationPid()));
    window_basics::keep_settings_in(QString::fromStdString((folder / "settings").string()));
    QStringList logs;
    if (arg < argc) {
        for (const auto& entry : std::filesystem::directory_iterator(argv[arg])) logs << QString::fromStdString(entry.path().string());
    } else {
        for (const auto& path : test_support::write_year_of_logs(folder / "year")) logs << QString::fromStdString(path.string());
    }

    viewer::viewer_window window;
    window.resize(1400, 900);
    window.show();
    window.open_logs(logs);
    QApplication::processEvents();
    auto* air = window.findChild<viewer::chart_view*>("air chart");
    if (picture != nullptr) window.grab().save(picture);

    // What the event asked to paint, painted: both charts, once each.
    const auto paint_both = [&] { QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest); };
    const QPointF centre = air->frame().plot.center();
    const auto wheel = [&](int delta) {
        QWheelEvent event(centre, air->mapToGlobal(centre), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(air, &event);
    };
    // A year down to about a week in 16 steps, and back.
    frame_times zoom;
    for (const int delta : {120, -120}) {
        for (int step = 0; step < 16; ++step) {
            zoom.measure([&] {
                wheel(delta);
                paint_both();
            });
        }
    }
    for (int step = 0; step < 16; ++step) wheel(120);
    paint_both();
    frame_times pan;
    QPointF at = centre;
    const auto mouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, air->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(air, &event);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    for (int step = 0; step < 40; ++step) {
        at += QPointF(step < 20 ? 12 : -12, 0);
        pan.measure([&] {
            mouse(QEvent::MouseMove, Qt::LeftButton);
            paint_both();
        });
    }
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);

    std::printf("viewer-zoom-frame-ms: %.2f\n", median(zoom.wall));
    std::printf("viewer-pan-frame-ms: %.2f\n", median(pan.wall));
    std::printf("viewer-zoom-frame-cpu-ms: %.2f\n", median(zoom.cpu));
    std::printf("viewer-pan-frame-cpu-ms: %.2f\n", median(pan.cpu));
    std::filesystem::remove_all(folder);
    return 0;
}
