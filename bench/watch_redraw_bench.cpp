// SPDX-License-Identifier: GPL-3.0-or-later
// What one round of the master panel's live watch costs its charts: six slaves
// and six pods read every 10 s, charts filled with an hour, three hours and
// the six hours the watch keeps, then a round's readings added and the charts
// and their legend brought up to date and painted (offscreen, 1400 × 900).
// Median of 15 rounds at each size, the charts built anew each round (as the
// watch did) interleaved with the same charts updated in place from all that
// is kept, and slid by what the round added and let go.
// usage: watch-redraw-bench   (run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <deque>

#include "ardfunc/sensor_watch.hpp"
#include "median.hpp"
#include "unit_sim/simulated_records.hpp"
#include "charts/chart_view.hpp"
#include "viewer/history_charts.hpp"
#include "charts/series_list.hpp"

using bench::median;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr double round_ms = 10'000;
constexpr double kept_ms = 6 * 3600'000.0;
constexpr double first_x = 1'780'272'000'000;  // 1 June 2026

// The watch's readings as it keeps them: the last six hours, a record each.
class readings {
public:
    readings() { shown_.dated = true; shown_.logs.push_back({"watch", {}, {}}); }
    const viewer::history_on_show& shown() const { return shown_; }
    const std::vector<int>& rows() const { return rows_; }

    // Adds a round's readings and drops those no longer kept: how many records went.
    std::size_t add_round() {
        const double x = first_x + round_ms * rounds_;
        const auto elapsed = std::chrono::milliseconds(static_cast<long long>(round_ms * rounds_));
        for (int unit = 0; unit < ardfunc::watched_slave_limit; ++unit) {
            const unit_sim::day_change day = unit_sim::live_day_change(1, unit, elapsed);
            ardfunc::history_entry e;
            e.event = ardfunc::history_event::slave_sensors;
            e.slave = unit;
            e.light_lux = 120 + day.light_lux;
            e.air_temperature_c = 21.5 + day.air_temperature_c;
            e.air_humidity_percent = 48 + day.air_humidity_percent;
            kept_.push_back({e, x});
        }
        for (int unit = 0; unit < ardfunc::watched_pod_limit; ++unit) {
            const unit_sim::day_change day = unit_sim::live_day_change(1, 100 + unit, elapsed);
            ardfunc::history_entry e;
            e.event = ardfunc::history_event::pod_sensors;
            e.pod = unit;
            e.soil_temperature_c = 17.75 + day.soil_temperature_c;
            e.soil_moisture = 540 + day.soil_moisture;
            kept_.push_back({e, x});
        }
        std::size_t dropped = 0;
        for (; kept_.front().second < x - kept_ms; ++dropped) kept_.pop_front();
        ++rounds_;
        auto& entries = shown_.logs.front().contents.entries;
        entries.clear();
        shown_.records.clear();
        rows_.clear();
        for (const auto& [e, at] : kept_) entries.push_back(e);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            shown_.records.push_back({0, &entries[i], kept_[i].second});
            rows_.push_back(static_cast<int>(i));
        }
        return dropped;
    }

private:
    std::deque<std::pair<ardfunc::history_entry, double>> kept_;
    viewer::history_on_show shown_;
    std::vector<int> rows_;
    int rounds_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* legend = new charts::series_list;
    legend->setMaximumWidth(230);
    auto* column = new QVBoxLayout;
    auto* air_view = new charts::chart_view;
    auto* soil_view = new charts::chart_view;
    column->addWidget(air_view, 1);
    column->addWidget(soil_view, 1);
    row->addWidget(legend);
    row->addLayout(column, 1);
    window.resize(1400, 900);
    window.show();
    viewer::history_charts charts(air_view, soil_view);
    charts.set().set_shortest_time_span(10'000);
    // The views' paints, counted: one each a round, when nothing asks for another.
    struct paint_counter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    air_view->installEventFilter(&counter);
    soil_view->installEventFilter(&counter);
    // Until both views have painted, and what that painting asked for is done.
    const auto paint = [&] {
        counter.paints = 0;
        while (counter.paints < 2) QApplication::processEvents();
        QApplication::processEvents();
        return counter.paints;
    };

    for (const int hours : {1, 3, 6}) {
        const int rounds = static_cast<int>(hours * 3600'000 / round_ms);
        readings kept;
        for (int r = 0; r < rounds; ++r) kept.add_round();
        charts.draw(kept.shown(), kept.rows());
        legend->fill(charts.set());
        paint();
        // Interleaved: the charts built anew, as the watch did, updated in
        // place from all that is kept, and slid by what a round adds and lets go.
        std::vector<double> rebuilt, in_place, slid, rebuilt_paints, in_place_paints;
        const auto ms_since = [](clock_type::time_point start) {
            return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
        };
        for (int i = 0; i < 15; ++i) {
            kept.add_round();
            auto start = clock_type::now();
            charts.draw(kept.shown(), kept.rows());
            legend->fill(charts.set());
            rebuilt_paints.push_back(paint());
            rebuilt.push_back(ms_since(start));
            kept.add_round();
            start = clock_type::now();
            if (charts.update(kept.shown(), kept.rows())) legend->fill(charts.set());
            in_place_paints.push_back(paint());
            in_place.push_back(ms_since(start));
            const std::size_t dropped = kept.add_round();
            start = clock_type::now();
            if (charts.slide(kept.shown(), dropped)) legend->fill(charts.set());
            paint();
            slid.push_back(ms_since(start));
        }
        std::printf("watch-round-%dh-rebuilt-ms: %.2f\n", hours, median(rebuilt));
        std::printf("watch-round-%dh-in-place-ms: %.2f\n", hours, median(in_place));
        std::printf("watch-round-%dh-slide-ms: %.2f\n", hours, median(slid));
        std::printf("watch-round-%dh-paints-rebuilt-in-place: %.0f %.0f\n", hours, median(rebuilt_paints), median(in_place_paints));
        std::fflush(stdout);
    }
    return 0;
}
