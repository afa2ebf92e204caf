// SPDX-License-Identifier: GPL-3.0-or-later
// What a round of the master panel's live watch costs, and what a watch of
// days holds on to, through the panel's own Watch pane (offscreen, 1400 × 900):
// six slaves and six pods read every 10 s, the window's clock moved on by the
// benchmark. A round is the pane taking its readings (kept, charts brought up
// to date in place, legend, status) and the window painting them.
//   watch-round-cpu-ms-1h, -6h: the CPU time of the whole process for one
//     round with 1 h and 6 h of readings kept, median of 15; and the one
//     divided by the other.
//   watch-round-store-us-1h, -6h: of that, the readings kept (add and drop),
//     median of 1,000 rounds each; the rest is the charts' and the paint's.
//   watch-rss-growth-mb: resident memory after a simulated day of rounds
//     (8,640, painted every 60th) once the 6 h are kept, less before it.
//   panel-clock-tick-us: one tick of the clock fields alone ("Use this
//     computer's time" ticked, the window's clock a second on), its fields
//     painted: CPU time, median of 300 ticks in a row (warm caches).
//   panel-idle-cpu-ms-per-s, panel-idle-wakeups-per-s: the window connected,
//     not watching, for 10 s after 3 s to settle: its CPU time and sleeps
//     woken per second (the clock fields tick each second); -unticked- the
//     next 10 s with "Use this computer's time" unticked (nothing ticks), and
//     panel-idle-clock-ms-per-s the one less the other.
// usage: watch-round-bench [--at-rest]   (run with QT_QPA_PLATFORM=offscreen);
// --at-rest prints the panel's figures at rest only.
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ardfunc/sensor_watch.hpp"
#include "master_panel/master_panel_window.hpp"
#include "master_panel/watch_readings.hpp"
#include "median.hpp"
#include "process_usage.hpp"
#include "test_support/raw_pty.hpp"
#include "unit_sim/simulated_records.hpp"
#include "window_basics/settings.hpp"

using bench::median;
using bench::process_cpu_ms;

namespace {

constexpr int round_seconds = 10;
constexpr int rounds_per_hour = 3600 / round_seconds;
const QDateTime first_round(QDate(2026, 6, 1), QTime(0, 0));

// Round `round`'s readings of every slave and pod, as unit-sim's day moves them.
std::vector<ardfunc::sensor_reading> round_readings(int round) {
    const auto elapsed = std::chrono::milliseconds(static_cast<long long>(round) * round_seconds * 1000);
    std::vector<ardfunc::sensor_reading> readings;
    for (const ardfunc::watched_unit& unit : ardfunc::every_watched_unit()) {
        ardfunc::history_entry e;
        e.event = unit.event;
        const bool slave = unit.event == ardfunc::history_event::slave_sensors;
        const unit_sim::day_change day = unit_sim::live_day_change(1, (slave ? 0 : 100) + unit.number, elapsed);
        if (slave) {
            e.slave = unit.number;
            e.light_lux = 120 + day.light_lux;
            e.air_temperature_c = 21.5 + day.air_temperature_c;
            e.air_humidity_percent = 48 + day.air_humidity_percent;
        } else {
            e.pod = unit.number;
            e.soil_temperature_c = 17.75 + day.soil_temperature_c;
            e.soil_moisture = 540 + day.soil_moisture;
        }
        readings.push_back({unit, {ardfunc::reply_status::received, {}}, e});
    }
    return readings;
}

// The window with its Watch pane shown, its clock at the round the benchmark sets.
struct watch_window {
    int round = 0;
    master_panel::master_panel_window window{std::chrono::milliseconds(1000),
                                             [this] { return first_round.addSecs(static_cast<qint64>(round) * round_seconds); }};
    master_panel::watch_pane& pane = *window.watch();

    watch_window() {
        window.resize(1400, 900);
        window.show();
        pane.show();
        window.resizeDocks({&pane}, {560}, Qt::Vertical);
        QApplication::processEvents();
    }
    void take_next_round(bool paint) {
        pane.take_round(round_readings(round));
        ++round;
        if (paint) QApplication::processEvents();
    }
};

// The CPU time of rounds at `hours` kept, each taken and painted.
std::vector<double> round_cpu_ms(int hours) {
    watch_window w;
    for (int r = 0; r < hours * rounds_per_hour; ++r) w.take_next_round(r % 60 == 0);
    QApplication::processEvents();
    std::vector<double> cpu;
    for (int i = 0; i < 15; ++i) {
        const double before = process_cpu_ms();
        w.take_next_round(true);
        cpu.push_back(process_cpu_ms() - before);
    }
    return cpu;
}

// The time of keeping a round's readings, with `hours` kept.
double store_us(int hours) {
    master_panel::watch_readings kept(master_panel::watch_kept);
    std::vector<ardfunc::history_entry> read;
    for (const ardfunc::sensor_reading& r : round_readings(0)) read.push_back(*r.entry);
    double x = 0;
    for (int r = 0; r < hours * rounds_per_hour; ++r, x += round_seconds * 1000.0) kept.add_round(x, read, {});
    std::vector<double> us;
    for (int i = 0; i < 1000; ++i, x += round_seconds * 1000.0) {
        const auto start = std::chrono::steady_clock::now();
        kept.add_round(x, read, {});
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return median(us);
}

// The rounds' figures and the memory a day of them holds on to.
void print_round_figures() {
    const double one_hour = median(round_cpu_ms(1));
    const double six_hours = median(round_cpu_ms(6));
    std::printf("watch-round-cpu-ms-1h: %.2f\n", one_hour);
    std::printf("watch-round-cpu-ms-6h: %.2f\n", six_hours);
    std::printf("watch-round-6h-vs-1h: %.2f\n", six_hours / one_hour);
    std::printf("watch-round-store-us-1h: %.1f\n", store_us(1));
    std::printf("watch-round-store-us-6h: %.1f\n", store_us(6));
    std::fflush(stdout);

    watch_window w;
    for (int r = 0; r < 6 * rounds_per_hour; ++r) w.take_next_round(r % 60 == 0);
    QApplication::processEvents();
    const double before = bench::resident_mb();
    for (int r = 0; r < 24 * rounds_per_hour; ++r) w.take_next_round(r % 60 == 0);
    QApplication::processEvents();
    std::printf("watch-rss-growth-mb: %.2f\n", bench::resident_mb() - before);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Nothing the user's programs remember, read or written.
    const QTemporaryDir settings;
    window_basics::keep_settings_in(settings.path());

    if (argc < 2 || std::string(argv[1]) != "--at-rest") print_round_figures();

    {
        // The tick alone, a second of the window's clock each, painted as the event loop paints it.
        std::string device;
        const int peer = test_support::open_raw_pty(device);
        int seconds = 0;
        master_panel::master_panel_window window(std::chrono::milliseconds(1000),
                                                 [&] { return first_round.addSecs(seconds); });
        window.show();
        window.open_com(QString::fromStdString(device), "9600");
        if (!window.connected()) return 1;
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        std::vector<double> tick_us;
        for (int i = 0; i < 300; ++i) {
            ++seconds;
            const double before = process_cpu_ms();
            window.panel()->use_computer_time();
            QApplication::processEvents();
            tick_us.push_back((process_cpu_ms() - before) * 1000.0);
        }
        std::printf("panel-clock-tick-us: %.1f\n", median(tick_us));
        std::fflush(stdout);
        ::close(peer);
    }

    {
        // Connected to a line nobody answers: no watch, no action, only the clock.
        std::string device;
        const int peer = test_support::open_raw_pty(device);
        master_panel::master_panel_window window;
        window.show();
        window.open_com(QString::fromStdString(device), "9600");
        if (!window.connected()) return 1;
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        // What connecting left to do (layouts, deferred deletes) done first.
        QEventLoop settle;
        QTimer::singleShot(3000, &settle, &QEventLoop::quit);
        settle.exec();
        // The same 10 s with "Use this computer's time" ticked, then unticked: the
        // difference is the clock's, the rest the machine's share of a sleeping
        // process (on some virtual machines that is most of it).
        const auto at_rest = [] {
            const double before = process_cpu_ms();
            const long long woken = bench::wakeups();
            const auto start = std::chrono::steady_clock::now();
            QEventLoop idle;
            QTimer::singleShot(10000, &idle, &QEventLoop::quit);
            idle.exec();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            return std::pair{(process_cpu_ms() - before) / seconds,
                             static_cast<double>(bench::wakeups() - woken) / seconds};
        };
        const auto [ticked_ms, ticked_wakeups] = at_rest();
        window.findChild<QCheckBox*>("use_computer_time")->setChecked(false);
        const auto [unticked_ms, unticked_wakeups] = at_rest();
        std::printf("panel-idle-cpu-ms-per-s: %.2f\n", ticked_ms);
        std::printf("panel-idle-wakeups-per-s: %.1f\n", ticked_wakeups);
        std::printf("panel-idle-unticked-cpu-ms-per-s: %.2f\n", unticked_ms);
        std::printf("panel-idle-unticked-wakeups-per-s: %.1f\n", unticked_wakeups);
        std::printf("panel-idle-clock-ms-per-s: %.2f\n", ticked_ms - unticked_ms);
        ::close(peer);
    }
    return 0;
}
