// SPDX-License-Identifier: GPL-3.0-or-later
// The charts on their own, as a live watch uses them: updated in place as
// readings come, a reading alone between two gaps drawn as a dot, hidden lines
// kept hidden.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QWidget>
#include <cmath>
#include <set>

#include "viewer/chart_view.hpp"
#include "viewer/history_charts.hpp"

namespace {

constexpr double first_x = 1'780'272'000'000;  // 1 June 2026, in ms
constexpr double round_ms = 10'000;

// Pod 0's soil moisture every 10 s (its soil temperature no number, so that
// the moisture line is alone on its chart), rounds in `missing` missed.
class pod_readings {
public:
    explicit pod_readings(int pods = 1) : pods_(pods) {
        shown_.dated = true;
        shown_.logs.push_back({"watch", {}, {}});
    }
    void add_rounds(int count, const std::set<int>& missing = {}) {
        auto& entries = shown_.logs.front().contents.entries;
        for (int k = 0; k < count; ++k, ++rounds_) {
            const double x = first_x + round_ms * rounds_;
            for (int pod = 0; pod < pods_; ++pod) {
                if (missing.contains(rounds_)) {
                    shown_.missing.push_back({x, {viewer::unit_ref::pod, pod}});
                    continue;
                }
                ardfunc::history_entry e;
                e.event = ardfunc::history_event::pod_sensors;
                e.pod = pod;
                e.soil_moisture = 500 + 40 * ((rounds_ / 7) % 2);
                e.soil_temperature_c = NAN;
                entries.push_back(e);
                xs_.push_back(x);
            }
        }
        shown_.records.clear();
        rows_.clear();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            shown_.records.push_back({0, &entries[i], xs_[i]});
            rows_.push_back(static_cast<int>(i));
        }
    }
    const viewer::history_on_show& shown() const { return shown_; }
    const std::vector<int>& rows() const { return rows_; }
    double x_of(int round) const { return first_x + round_ms * round; }

private:
    int pods_;
    int rounds_ = 0;
    viewer::history_on_show shown_;
    std::vector<double> xs_;
    std::vector<int> rows_;
};

class HistoryCharts : public testing::Test {
protected:
    HistoryCharts() {
        auto* row = new QHBoxLayout(&window_);
        row->addWidget(air_view_);
        row->addWidget(soil_view_);
        window_.resize(1400, 500);
        window_.show();
        charts_.set_shortest_time_span(10'000);
    }
    // The pixel of the soil chart at a value of the series of `drawn`.
    QColor soil_pixel_at(const viewer::drawn_series& drawn, QPointF value) {
        QApplication::processEvents();
        const QPoint at = soil_view_->position_of(drawn.quantity->axis, value.x(), value.y())->toPoint();
        return soil_view_->grab().toImage().pixelColor(at);
    }

    QWidget window_;
    viewer::chart_view* air_view_ = new viewer::chart_view;
    viewer::chart_view* soil_view_ = new viewer::chart_view;
    viewer::history_charts charts_{air_view_, soil_view_};
};

// Before the fix a line of one point between two gaps drew nothing; the
// series drawn by Qt Charts and the dense lines drawn by the charts both
// show it as a dot of the line's colour.
TEST_F(HistoryCharts, AReadingAloneBetweenTwoGapsIsADotOfItsLinesColour) {
    for (const int before : {40, 400}) {
        SCOPED_TRACE(before);
        pod_readings readings;
        readings.add_rounds(before + 1, {before - 1});
        charts_.draw(readings.shown(), readings.rows());
        // The next round is missed too: the reading of round `before` is alone,
        // and the series takes its points in place.
        readings.add_rounds(5, {before + 1});
        EXPECT_FALSE(charts_.update(readings.shown(), readings.rows()));
        ASSERT_EQ(charts_.series().size(), 1u);
        const auto& moisture = charts_.series()[0];
        EXPECT_EQ(moisture.dense, static_cast<std::size_t>(before) > viewer::dense_points);
        ASSERT_EQ(moisture.points.size(), static_cast<std::size_t>(before + 4));
        const viewer::chart_point alone = moisture.points[static_cast<std::size_t>(before - 1)];
        ASSERT_EQ(alone.x, readings.x_of(before));
        const QColor dot = soil_pixel_at(moisture, QPointF(alone.x, alone.y));
        const QColor line = moisture.look.line.color();
        EXPECT_LT(std::abs(dot.red() - line.red()) + std::abs(dot.green() - line.green()) + std::abs(dot.blue() - line.blue()), 40)
            << dot.name().toStdString() << " where the reading stands, not " << line.name().toStdString();
    }
}

// A line unticked in a legend is hidden, also once new gaps break it; ticked
// again, it is painted with its pieces.
TEST_F(HistoryCharts, AHiddenLineStaysHiddenWhenNewGapsBreakIt) {
    pod_readings readings;
    readings.add_rounds(30);
    charts_.draw(readings.shown(), readings.rows());
    charts_.set_visible(0, false);
    readings.add_rounds(10, {32, 35});
    EXPECT_FALSE(charts_.update(readings.shown(), readings.rows()));
    const auto& moisture = charts_.series()[0];
    EXPECT_FALSE(moisture.visible);
    EXPECT_EQ(viewer::line_runs(moisture.points, moisture.gaps).size(), 3u);
    const auto line_pixels = [&] {
        QApplication::processEvents();
        const QImage image = soil_view_->grab().toImage();
        const QRect plot = soil_view_->frame().plot.toRect();
        const QColor line = moisture.look.line.color();
        int count = 0;
        for (int y = plot.top(); y < plot.bottom(); ++y) {
            for (int x = plot.left(); x < plot.right(); ++x) count += image.pixelColor(x, y) == line;
        }
        return count;
    };
    EXPECT_EQ(line_pixels(), 0);
    charts_.set_visible(0, true);
    EXPECT_GT(line_pixels(), 100);
}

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
    EXPECT_EQ(charts_.shown_span(), charts_.whole_span());
    EXPECT_NEAR(charts_.whole_span().high, one_pod.x_of(290), 0.03 * 290 * round_ms);

    charts_.zoom(0.5, one_pod.x_of(100));
    const auto zoomed = charts_.shown_span();
    one_pod.add_rounds(1);
    EXPECT_FALSE(charts_.update(one_pod.shown(), one_pod.rows()));
    EXPECT_EQ(charts_.shown_span(), zoomed);
    one_pod.add_rounds(20);  // past 300 points: dense
    EXPECT_TRUE(charts_.update(one_pod.shown(), one_pod.rows()));
    EXPECT_TRUE(charts_.series()[0].dense);
    EXPECT_EQ(charts_.shown_span(), zoomed);

    charts_.show_whole_span();
    one_pod.add_rounds(1);
    EXPECT_FALSE(charts_.update(one_pod.shown(), one_pod.rows()));
    EXPECT_EQ(charts_.shown_span(), charts_.whole_span());
    EXPECT_TRUE(charts_.update(two_pods.shown(), two_pods.rows()));
    EXPECT_EQ(charts_.series().size(), 2u);
    EXPECT_EQ(charts_.shown_span(), charts_.whole_span());
}

}  // namespace
