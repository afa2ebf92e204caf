// SPDX-License-Identifier: GPL-3.0-or-later
// Pixels of small rendered charts where a fault would show: a lane's markers
// within their lane, a dense line up to its last point, the time labels
// beside the plot.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <cmath>

#include "chart_fixture.hpp"

namespace {

using charts::chart_point;
using charts::chart_scene;
using namespace charts_test;

// Lanes of 10 pixels or so: seven of them in a low chart.
class LowCharts : public ChartSet {
protected:
    LowCharts() {
        window_.resize(900, 300);
        QApplication::processEvents();
    }
};

// A star higher than its lane is drawn as high as the lane, not over the
// lane above it.
TEST_F(LowCharts, ALanesMarkersStayInsideTheirLane) {
    pod_readings readings;
    readings.add_rounds(20);
    std::vector<charts::series> all = readings.series();
    for (int lane = 0; lane < 7; ++lane) {
        charts::series markers;
        markers.name = QString("Lane %1").arg(lane);
        markers.chart = 1;
        markers.axis = axis::lanes;
        markers.style = {lane == 0 ? charts::series_shape::stars : charts::series_shape::triangles, QColor(30, 30, 30), Qt::SolidLine,
                         17, false};
        markers.points.push_back({readings.x_of(5 + 2 * lane), static_cast<float>(lane), 1000 + lane});
        all.push_back(std::move(markers));
    }
    charts_.set_series(std::move(all), readings.extent(), true, chart_scene::span_rule::whole);
    const QImage picture = lower_picture();
    const charts::chart_frame& f = lower_->frame();
    ASSERT_EQ(f.lane_values.size(), 7u);
    ASSERT_LT(f.lane_height(), 17);
    const QPointF star = *lower_->position_of(axis::lanes, readings.x_of(5), 0);
    // The star's column in its lane, and in the lane above it.
    int dark_inside = 0;
    for (int y = static_cast<int>(f.lanes.bottom() - 2 * f.lane_height()); y < static_cast<int>(f.lanes.bottom()); ++y) {
        for (int x = static_cast<int>(star.x()) - 8; x <= static_cast<int>(star.x()) + 8; ++x) {
            const bool dark = qGray(picture.pixel(x, y)) < 90;
            if (y >= f.lanes.bottom() - f.lane_height()) dark_inside += dark;
            else EXPECT_FALSE(dark) << x << ", " << y << " above the lane from " << f.lanes.bottom() - f.lane_height();
        }
    }
    EXPECT_GT(dark_inside, 20);
}

// A dense line is drawn to its last point, that point's own column too.
TEST_F(ChartSet, ADenseLineReachesItsLastPoint) {
    pod_readings readings(1, [](int round, int) { return round < 390 ? 500 : 540; });
    readings.add_rounds(400);
    draw(readings);
    ASSERT_TRUE(charts_.all_series()[0].dense);
    // The last ten rounds across the plot, the last one inside it.
    charts_.show_span({readings.x_of(390), readings.x_of(401)});
    const QImage picture = lower_picture();
    const charts::series& line = charts_.all_series()[0];
    const chart_point last = line.points.back();
    const QPointF at = *lower_->position_of(axis::moisture, last.x, last.y);
    ASSERT_LT(at.x() + 5, lower_->frame().plot.right());
    const QPoint pixel = line_pixel(*lower_, at);
    EXPECT_LT(colour_distance(picture.pixelColor(pixel), line.look.line.color()), 40) << pixel.x() << ", " << pixel.y();
}

// A time label at the plot's edge is moved beside the plot, not printed over
// the axis beside it: left of the plot, under it, nothing dark.
TEST_F(LowCharts, TheTimeLabelsStayBesideThePlot) {
    pod_readings readings;
    readings.add_rounds(400);
    std::vector<charts::series> all = readings.series();
    all.push_back(temperature_line(readings, 400, [](int) { return 20.0f; }));
    charts_.set_series(std::move(all), readings.extent(), true, chart_scene::span_rule::whole);
    for (charts::chart_view* view : {upper_, lower_}) {
        // From a tick of its own: its label, with the date, at the plot's left edge.
        charts_.show_span({readings.x_of(10), readings.x_of(10) + 20 * 60'000});
        const double tick = view->frame().labels.front().at;
        // A little narrower: a tick at its end too would take the next larger step.
        charts_.show_span({tick, tick + 19 * 60'000});
        QApplication::processEvents();
        const charts::chart_frame& f = view->frame();
        ASSERT_FALSE(f.labels.empty());
        ASSERT_EQ(f.labels.front().at, tick);
        const QImage picture = view->grab().toImage();
        const QRectF& label = f.labels.front().box;
        int dark_beside = 0, dark_under = 0;
        // Its lower half: clear of the numbers of an axis beside the plot.
        for (int y = static_cast<int>(label.center().y()); y < static_cast<int>(label.bottom()); ++y) {
            for (int x = 0; x < static_cast<int>(f.plot.left()) - 6; ++x) dark_beside += qGray(picture.pixel(x, y)) < 160;
            for (int x = static_cast<int>(f.plot.left()); x < static_cast<int>(f.plot.left() + label.width()); ++x) dark_under += qGray(picture.pixel(x, y)) < 160;
        }
        EXPECT_EQ(dark_beside, 0) << view->frame().title.toStdString();
        EXPECT_GT(dark_under, 10) << view->frame().title.toStdString();
    }
}

}  // namespace
