// SPDX-License-Identifier: GPL-3.0-or-later
// The history's charts as a live watch uses them: updated as readings come,
// slid by what a round adds and lets go, the span following the readings
// unless zoomed, each way painting what charts drawn anew paint.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QWidget>
#include <cmath>
#include <functional>
#include <set>

#include "charts/chart_view.hpp"
#include "viewer/history_charts.hpp"

namespace {

constexpr double first_x = 1'780'272'000'000;  // 1 June 2026, in ms
constexpr double round_ms = 10'000;

// Each pod's soil moisture every 10 s (its soil temperature no number, so
// that the moisture lines are alone on their chart), rounds in `missing`
// missed, as a watch keeps them.
class pod_readings {
public:
    // The moisture of a pod at a round.
    using moisture_of = std::function<int(int round, int pod)>;
    explicit pod_readings(int pods = 1, moisture_of moisture = [](int round, int) { return 500 + 40 * ((round / 7) % 2); })
        : pods_(pods), moisture_(std::move(moisture)) {
        shown_.dated = true;
        shown_.logs.push_back({"watch", {}, {}});
    }
    void add_rounds(int count, const std::set<int>& missing = {}) {
        auto& entries = shown_.logs.front().contents.entries;
        for (int k = 0; k < count; ++k, ++rounds_) {
            const double x = first_x + round_ms * rounds_ - set_back_;
            for (int pod = 0; pod < pods_; ++pod) {
                if (missing.contains(rounds_)) {
                    shown_.missing.push_back({x, {viewer::unit_ref::pod, pod}});
                    continue;
                }
                const int moisture = moisture_(rounds_, pod);
                if (moisture < 0) continue;  // not watched yet
                ardfunc::history_entry e;
                e.event = ardfunc::history_event::pod_sensors;
                e.pod = pod;
                e.soil_moisture = moisture;
                e.soil_temperature_c = NAN;
                entries.push_back(e);
                xs_.push_back(x);
            }
        }
        list();
    }
    // The clock goes back by `ms` from the next round on.
    void set_clock_back(double ms) { set_back_ += ms; }
    // Drops what came before the last `rounds` rounds, as a watch does; how many readings went.
    std::size_t keep_last(int rounds) {
        const double oldest = first_x + round_ms * (rounds_ - rounds) - set_back_;
        auto& entries = shown_.logs.front().contents.entries;
        std::size_t dropped = 0;
        while (dropped < xs_.size() && xs_[dropped] < oldest) ++dropped;
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(dropped));
        xs_.erase(xs_.begin(), xs_.begin() + static_cast<std::ptrdiff_t>(dropped));
        std::erase_if(shown_.missing, [oldest](const viewer::missing_reading& m) { return m.x < oldest; });
        list();
        return dropped;
    }
    const viewer::history_on_show& shown() const { return shown_; }
    const std::vector<int>& rows() const { return rows_; }
    double x_of(int round) const { return first_x + round_ms * round; }

private:
    void list() {
        auto& entries = shown_.logs.front().contents.entries;
        shown_.records.clear();
        rows_.clear();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            shown_.records.push_back({0, &entries[i], xs_[i]});
            rows_.push_back(static_cast<int>(i));
        }
    }

    int pods_;
    moisture_of moisture_;
    int rounds_ = 0;
    double set_back_ = 0;
    viewer::history_on_show shown_;
    std::vector<double> xs_;
    std::vector<int> rows_;
};

// The two charts side by side in a window of their own.
struct chart_window {
    chart_window() {
        auto* row = new QHBoxLayout(&window);
        row->addWidget(air_view);
        row->addWidget(soil_view);
        window.resize(1400, 500);
        window.show();
        charts.set().set_shortest_time_span(10'000);
    }
    QImage soil_picture() {
        QApplication::processEvents();
        return soil_view->grab().toImage();
    }
    QWidget window;
    charts::chart_view* air_view = new charts::chart_view;
    charts::chart_view* soil_view = new charts::chart_view;
    viewer::history_charts charts{air_view, soil_view};
};

class HistoryCharts : public testing::Test {
protected:
    HistoryCharts() {
        auto* row = new QHBoxLayout(&window_);
        row->addWidget(air_view_);
        row->addWidget(soil_view_);
        window_.resize(1400, 500);
        window_.show();
        charts_.set().set_shortest_time_span(10'000);
    }

    QWidget window_;
    charts::chart_view* air_view_ = new charts::chart_view;
    charts::chart_view* soil_view_ = new charts::chart_view;
    viewer::history_charts charts_{air_view_, soil_view_};
};

// The span follows the readings while it is the whole span, and stays where
// it was zoomed to otherwise, also when the charts must be drawn anew (a
// line turning dense, a new unit).
TEST_F(HistoryCharts, TheSpanFollowsTheReadingsUnlessZoomedAlsoWhenDrawnAnew) {
    pod_readings one_pod, two_pods(2);
    one_pod.add_rounds(290);
    two_pods.add_rounds(1);
    charts_.draw(one_pod.shown(), one_pod.rows());
    one_pod.add_rounds(1);
    EXPECT_FALSE(charts_.update(one_pod.shown(), one_pod.rows()));
    EXPECT_EQ(charts_.set().shown_span(), charts_.set().whole_span());
    EXPECT_NEAR(charts_.set().whole_span().high, one_pod.x_of(290), 0.03 * 290 * round_ms);

    charts_.set().zoom(0.5, one_pod.x_of(100));
    const auto zoomed = charts_.set().shown_span();
    one_pod.add_rounds(1);
    EXPECT_FALSE(charts_.update(one_pod.shown(), one_pod.rows()));
    EXPECT_EQ(charts_.set().shown_span(), zoomed);
    one_pod.add_rounds(20);  // past 300 points: dense
    EXPECT_TRUE(charts_.update(one_pod.shown(), one_pod.rows()));
    EXPECT_TRUE(charts_.series()[0].dense);
    EXPECT_EQ(charts_.set().shown_span(), zoomed);

    charts_.set().show_whole_span();
    one_pod.add_rounds(1);
    EXPECT_FALSE(charts_.update(one_pod.shown(), one_pod.rows()));
    EXPECT_EQ(charts_.set().shown_span(), charts_.set().whole_span());
    EXPECT_TRUE(charts_.update(two_pods.shown(), two_pods.rows()));
    EXPECT_EQ(charts_.series().size(), 2u);
    EXPECT_EQ(charts_.set().shown_span(), charts_.set().whole_span());
}

// Round after round, with readings missed and the oldest dropped, the charts
// paint what charts drawn anew from the same readings paint: nothing of an
// earlier round stays behind.
TEST(HistoryChartsUpdated, PaintAsChartsDrawnAnewFromTheSameReadings) {
    chart_window updated, anew;
    pod_readings readings(2);
    readings.add_rounds(5);
    updated.charts.draw(readings.shown(), readings.rows());
    for (int round = 5; round < 60; ++round) {
        readings.add_rounds(1, {12, 13, 30, 41});
        readings.keep_last(20);
        updated.charts.update(readings.shown(), readings.rows());
        if (round % 9 != 0) continue;
        SCOPED_TRACE(round);
        anew.charts.draw(readings.shown(), readings.rows());
        EXPECT_EQ(updated.charts.set().shown_span(), anew.charts.set().shown_span());
        EXPECT_TRUE(updated.soil_picture() == anew.soil_picture());
    }
}

}  // namespace

// A watch's rounds taken by slide() (what was added and let go only) leave
// the charts as update() (all that is kept) does: series, points, gaps,
// span, legend news and picture; also across a clock set back.
TEST(HistoryChartsSlide, TakesEachRoundAsUpdateDoes) {
    chart_window sliding, updated;
    // Pod 2 watched from round 12 on; its moisture changes every round.
    pod_readings readings(2, [](int round, int pod) { return pod == 1 && round < 12 ? -1 : 500 + (round * 7 + pod * 13) % 40; });
    readings.add_rounds(3);
    sliding.charts.draw(readings.shown(), readings.rows());
    updated.charts.draw(readings.shown(), readings.rows());
    sliding.charts.set().zoom(0.5, readings.x_of(2));
    updated.charts.set().zoom(0.5, readings.x_of(2));
    for (int round = 3; round < 400; ++round) {
        if (round == 300) {  // both follow the newest again
            sliding.charts.set().show_whole_span();
            updated.charts.set().show_whole_span();
        }
        if (round == 200) readings.set_clock_back(35 * round_ms);  // a clock set back
        readings.add_rounds(1, {20, 21, 40, 333});
        const std::size_t dropped = readings.keep_last(round < 100 ? 1000 : 60);
        const bool slid = sliding.charts.slide(readings.shown(), dropped);
        EXPECT_EQ(slid, updated.charts.update(readings.shown(), readings.rows())) << round;
        const auto& a = sliding.charts.series();
        const auto& b = updated.charts.series();
        ASSERT_EQ(a.size(), b.size()) << round;
        for (std::size_t k = 0; k < a.size(); ++k) {
            ASSERT_EQ(a[k].name, b[k].name) << round;
            ASSERT_EQ(a[k].points, b[k].points) << round << " " << a[k].name.toStdString();
            ASSERT_EQ(a[k].gaps, b[k].gaps) << round << " " << a[k].name.toStdString();
            ASSERT_EQ(a[k].dense, b[k].dense) << round;
        }
        ASSERT_EQ(sliding.charts.set().whole_span(), updated.charts.set().whole_span()) << round;
        ASSERT_EQ(sliding.charts.set().shown_span(), updated.charts.set().shown_span()) << round;
        if (round % 50 == 0) {
            EXPECT_TRUE(sliding.soil_picture() == updated.soil_picture()) << round;
        }
    }
}
