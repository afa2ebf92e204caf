// SPDX-License-Identifier: GPL-3.0-or-later
// The frames a user makes of a chart: one wheel step from a year down to
// about a week and back (32 steps), and one step of a drag at that zoom (40
// steps of 12 px), each until the charts are painted again; median of wall
// time, and of the thread's CPU time, which a busy machine sways less.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "median.hpp"

namespace bench {

class frame_times {
public:
    // Times `frame`, which ends once the charts are painted.
    template <typename F>
    void measure(F frame) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpu_ms();
        frame();
        wall_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu_.push_back(cpu_ms() - cpu_start);
    }
    double wall() const { return median(wall_); }
    double cpu() const { return median(cpu_); }

private:
    // This thread's CPU time in ms.
    static double cpu_ms() {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
    std::vector<double> wall_, cpu_;
};

// Zooms and pans over `view` about `centre` (in its coordinates), `paint`
// painting what the events asked for; prints PREFIX-zoom-frame-ms,
// PREFIX-pan-frame-ms and their -cpu-ms.
inline void print_zoom_and_pan(const char* prefix, QWidget* view, QPointF centre, const std::function<void()>& paint) {
    const auto wheel = [&](int delta) {
        QWheelEvent event(centre, view->mapToGlobal(centre), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };
    frame_times zoom;
    for (const int delta : {120, -120}) {
        for (int step = 0; step < 16; ++step) {
            zoom.measure([&] {
                wheel(delta);
                paint();
            });
        }
    }
    for (int step = 0; step < 16; ++step) wheel(120);
    paint();
    frame_times pan;
    QPointF at = centre;
    const auto mouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    for (int step = 0; step < 40; ++step) {
        at += QPointF(step < 20 ? 12 : -12, 0);
        pan.measure([&] {
            mouse(QEvent::MouseMove, Qt::LeftButton);
            paint();
        });
    }
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    std::printf("%s-zoom-frame-ms: %.2f\n", prefix, zoom.wall());
    std::printf("%s-pan-frame-ms: %.2f\n", prefix, pan.wall());
    std::printf("%s-zoom-frame-cpu-ms: %.2f\n", prefix, zoom.cpu());
    std::printf("%s-pan-frame-cpu-ms: %.2f\n", prefix, pan.cpu());
}

}  // namespace bench
