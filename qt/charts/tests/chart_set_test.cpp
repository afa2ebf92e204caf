// SPDX-License-Identifier: GPL-3.0-or-later
// Charts on screen as a live watch and a viewer use them: series given anew
// as readings come, a reading alone between two gaps drawn as a dot, hidden
// lines kept hidden, the wheel's zoom, markers at the edge and close
// together, hovering, and nothing but a hint before anything is drawn.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <cmath>

#include "chart_fixture.hpp"

namespace {

using charts::chart_point;
using charts::chart_scene;
using namespace charts_test;

// A line of one point between two gaps would draw nothing: a line of a few
// points and a dense line both show it as a dot of the line's colour.
TEST_F(ChartSet, AReadingAloneBetweenTwoGapsIsADotOfItsLinesColour) {
    for (const int before : {40, 400}) {
        SCOPED_TRACE(before);
        pod_readings readings;
        readings.add_rounds(before + 1, {before - 1});
        draw(readings);
        // The next round is missed too: the reading of round `before` is alone.
        readings.add_rounds(5, {before + 1});
        EXPECT_FALSE(charts_.set_series(readings.series(), readings.extent(), true, chart_scene::span_rule::follow));
        ASSERT_EQ(charts_.all_series().size(), 1u);
        const auto& line = charts_.all_series()[0];
        EXPECT_EQ(line.dense, static_cast<std::size_t>(before) > charts::dense_points);
        ASSERT_EQ(line.points.size(), static_cast<std::size_t>(before + 4));
        const chart_point alone = line.points[static_cast<std::size_t>(before - 1)];
        ASSERT_EQ(alone.x, readings.x_of(before));
        const QColor dot = lower_pixel_at(line, QPointF(alone.x, alone.y));
        EXPECT_LT(colour_distance(dot, line.look.line.color()), 40)
            << dot.name().toStdString() << " where the reading stands, not " << line.look.line.color().name().toStdString();
    }
}

// A line unticked in a legend is hidden, also once it is given anew with
// new gaps that break it; ticked again, it is painted with its pieces.
TEST_F(ChartSet, AHiddenLineStaysHiddenWhenNewGapsBreakIt) {
    pod_readings readings;
    readings.add_rounds(30);
    draw(readings);
    charts_.set_visible(0, false);
    readings.add_rounds(10, {32, 35});
    EXPECT_FALSE(charts_.set_series(readings.series(), readings.extent(), true, chart_scene::span_rule::follow));
    const auto& line = charts_.all_series()[0];
    EXPECT_FALSE(line.visible);
    EXPECT_EQ(charts::line_runs(line.points, line.gaps).size(), 3u);
    const auto line_pixels = [&] {
        const QImage image = lower_picture();
        const QRect plot = lower_->frame().plot.toRect();
        int count = 0;
        for (int y = plot.top(); y < plot.bottom(); ++y) {
            for (int x = plot.left(); x < plot.right(); ++x) count += image.pixelColor(x, y) == line.look.line.color();
        }
        return count;
    };
    EXPECT_EQ(line_pixels(), 0);
    charts_.set_visible(0, true);
    EXPECT_GT(line_pixels(), 100);
}

// Series handed over and given back keep their look and visibility, and the
// span stays where it was zoomed to; as the whole span, it follows them.
TEST_F(ChartSet, SeriesHandedOverAndGivenBackKeepTheirLookAndTheSpan) {
    pod_readings readings(2);
    readings.add_rounds(20);
    draw(readings);
    charts_.set_visible(1, false);
    const qint64 swatch = charts_.all_series()[0].swatch.cacheKey();
    charts_.zoom(0.5, readings.x_of(10));
    const auto zoomed = charts_.shown_span();
    std::vector<charts::series> taken = charts_.take_series();
    taken[0].points.push_back({readings.x_of(20), 520, 99});
    EXPECT_FALSE(charts_.set_series(std::move(taken), {first_x, readings.x_of(20)}, true, chart_scene::span_rule::follow));
    EXPECT_EQ(charts_.all_series()[0].swatch.cacheKey(), swatch);
    EXPECT_FALSE(charts_.all_series()[1].visible);
    EXPECT_EQ(charts_.shown_span(), zoomed);
    charts_.show_whole_span();
    taken = charts_.take_series();
    taken[0].points.push_back({readings.x_of(30), 520, 100});
    charts_.set_series(std::move(taken), {first_x, readings.x_of(30)}, true, chart_scene::span_rule::follow);
    EXPECT_EQ(charts_.shown_span(), charts_.whole_span());
    EXPECT_GT(charts_.whole_span().high, readings.x_of(30));
}

struct wheel_case {
    const char* name;
    friend void PrintTo(const wheel_case& c, std::ostream* out) { *out << c.name; }
    double at;    // from the plot's left edge, as a share of its width
    int notches;  // > 0 zooms in
};

class WheelZoom : public ChartSet, public testing::WithParamInterface<wheel_case> {};

// The moment under the mouse stays under it as the wheel zooms in or out.
TEST_P(WheelZoom, KeepsTheMomentUnderTheMouseInPlace) {
    const wheel_case& c = GetParam();
    pod_readings readings;
    readings.add_rounds(200);
    draw(readings);
    const auto whole = charts_.whole_span();
    // In the middle of the readings, a third of them on show: room to zoom either way.
    charts_.show_span({whole.low + (whole.high - whole.low) / 3, whole.low + 2 * (whole.high - whole.low) / 3});
    const auto before = charts_.shown_span();
    const QRectF plot = lower_->frame().plot;
    const QPointF at(plot.left() + c.at * plot.width(), plot.center().y());
    const double moment = lower_->frame().x_at(at.x());
    send_wheel(lower_, at, c.notches);
    const auto after = charts_.shown_span();
    EXPECT_NEAR(after.high - after.low, (before.high - before.low) * std::pow(0.8, c.notches), 1e-6 * (before.high - before.low));
    EXPECT_NEAR(lower_->frame().x_at(at.x()), moment, 1e-6 * (before.high - before.low));
    EXPECT_EQ(upper_->frame().shown, after);
}

INSTANTIATE_TEST_SUITE_P(ChartSet, WheelZoom,
                         testing::Values(wheel_case{"InNearTheLeft", 0.1, 1}, wheel_case{"InInTheMiddle", 0.5, 2},
                                         wheel_case{"InNearTheRight", 0.9, 3}, wheel_case{"OutNearTheLeft", 0.2, -1},
                                         wheel_case{"OutNearTheRight", 0.8, -2}),
                         [](const testing::TestParamInfo<wheel_case>& info) { return info.param.name; });

// Over the axes beside the plot the wheel zooms about the plot's nearer edge:
// in and out again, a zoomed span stays where it was.
TEST_F(ChartSet, TheWheelOverTheAxesZoomsAboutThePlotsNearerEdgeAndTheSpanStays) {
    pod_readings readings;
    readings.add_rounds(200);
    draw(readings);
    const auto whole = charts_.whole_span();
    const charts::chart_span middle{whole.low + (whole.high - whole.low) / 3, whole.low + 2 * (whole.high - whole.low) / 3};
    for (const bool left : {true, false}) {
        SCOPED_TRACE(left ? "over the left axis" : "over the right axes");
        charts_.show_span(middle);
        const QRectF plot = lower_->frame().plot;
        const QPointF at(left ? plot.left() - 20 : plot.right() + 20, plot.center().y());
        for (const int notches : {2, 1, -1, -2}) {
            send_wheel(lower_, at, notches);
            const auto span = charts_.shown_span();
            EXPECT_NEAR(left ? span.low : span.high, left ? middle.low : middle.high, 1e-6 * (middle.high - middle.low));
        }
        EXPECT_NEAR(charts_.shown_span().low, middle.low, 1e-6 * (middle.high - middle.low));
        EXPECT_NEAR(charts_.shown_span().high, middle.high, 1e-6 * (middle.high - middle.low));
    }
}

// The newest reading at the plot's right edge shows its whole marker, not half of it.
TEST_F(ChartSet, AMarkerAtThePlotsEdgeShowsWhole) {
    pod_readings readings;
    readings.add_rounds(10);
    draw(readings);
    charts_.show_span({readings.x_of(4), readings.x_of(9)});
    const auto& line = charts_.all_series()[0];
    ASSERT_TRUE(line.look.every_point_marked);
    const chart_point newest = line.points.back();
    const QPointF centre = *lower_->position_of(moisture, newest.x, newest.y);
    ASSERT_NEAR(centre.x(), lower_->frame().plot.right(), 0.5);
    const QImage picture = lower_picture();
    for (const double dx : {-1.0, 1.0}) {
        const QColor pixel = picture.pixelColor((centre + QPointF(dx, 0)).toPoint());
        EXPECT_LT(colour_distance(pixel, line.look.colour), 60) << dx << ": " << pixel.name().toStdString();
    }
}

// Pods whose readings stand a few pixels apart each show their own colour at
// their points: no marker hides another pod's.
TEST_F(ChartSet, LinesAFewPixelsApartEachShowTheirColourAtTheirPoints) {
    constexpr int pods = 6;
    // Round 0 spans the axis from 0 to 1000; pods then stand `apart` units apart around 500.
    int apart = 1;
    pod_readings readings(pods, [&apart](int round, int pod) { return round == 0 ? (pod == 0 ? 0 : 1000) : 500 + apart * pod; });
    readings.add_rounds(1);
    draw(readings);
    const double x = charts_.all_series()[0].points[0].x;
    const double pixels_per_unit = lower_->position_of(moisture, x, 0)->y() - lower_->position_of(moisture, x, 1)->y();
    apart = static_cast<int>(std::ceil(5 / pixels_per_unit));  // five pixels
    readings.add_rounds(4);
    draw(readings);
    ASSERT_EQ(charts_.all_series().size(), std::size_t{pods});
    const QImage picture = lower_picture();
    for (const auto& pod : charts_.all_series()) {
        ASSERT_TRUE(pod.look.every_point_marked);
        for (std::size_t k = 1; k < pod.points.size(); ++k) {
            const QPointF at = *lower_->position_of(moisture, pod.points[k].x, pod.points[k].y);
            const QColor pixel = picture.pixelColor(at.toPoint());
            EXPECT_LT(colour_distance(pixel, pod.look.colour), 60) << pod.name.toStdString() << " at round " << k << ": " << pixel.name().toStdString();
        }
    }
}

// Before anything is drawn the charts show no axes: the upper one says what to do.
TEST_F(ChartSet, NothingToDrawShowsTheHintAlone) {
    charts_.set_empty_text("Open a log to chart it.");
    for (charts::chart_view* view : {upper_, lower_}) {
        EXPECT_TRUE(view->frame().empty());
        EXPECT_TRUE(view->frame().labels.empty());
        EXPECT_TRUE(view->frame().title.isEmpty());
    }
    EXPECT_EQ(upper_->frame().empty_text, "Open a log to chart it.");
    EXPECT_EQ(lower_->frame().empty_text, "");
    pod_readings readings;
    readings.add_rounds(3);
    draw(readings);
    EXPECT_FALSE(lower_->frame().empty());
    EXPECT_FALSE(lower_->frame().labels.empty());
    EXPECT_EQ(upper_->frame().empty_text, "Nothing to draw");
}

// Hovering a marker, or a line where no marker is drawn, names the key of
// the point under the mouse; elsewhere none.
TEST_F(ChartSet, HoveringAPointNamesItsKey) {
    for (const int rounds : {10, 400}) {
        SCOPED_TRACE(rounds);
        pod_readings readings;
        readings.add_rounds(rounds);
        draw(readings);
        std::vector<int> heard;
        charts_.on_hover = [&](int key) { heard.push_back(key); };
        const auto& line = charts_.all_series()[0];
        ASSERT_EQ(line.look.every_point_marked, rounds <= 24);
        const chart_point p = line.points[static_cast<std::size_t>(rounds / 2)];
        const QPointF at = *lower_->position_of(moisture, p.x, p.y);
        const auto move_to = [&](QPointF to) {
            QMouseEvent move(QEvent::MouseMove, to, lower_->mapToGlobal(to), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(lower_, &move);
        };
        move_to(at);
        move_to(lower_->frame().plot.topLeft() + QPointF(3, 3));
        EXPECT_EQ(heard, (std::vector<int>{p.key, -1}));
    }
}

// A line of a few points shows each, so that one point is seen at all;
// markers are always shown.
TEST(SeriesLook, AFewPointsOfALineAreMarked) {
    charts::series_style line, dots;
    dots.shape = charts::series_shape::dots;
    EXPECT_TRUE(charts::shows_markers(line, 1));
    EXPECT_TRUE(charts::shows_markers(line, charts::few_points));
    EXPECT_FALSE(charts::shows_markers(line, charts::few_points + 1));
    EXPECT_TRUE(charts::shows_markers(dots, 500));
    EXPECT_FALSE(charts::is_dense(line, charts::dense_points));
    EXPECT_TRUE(charts::is_dense(line, charts::dense_points + 1));
    EXPECT_FALSE(charts::is_dense(dots, 5000));
}

}  // namespace
