// SPDX-License-Identifier: GPL-3.0-or-later
// A season at a glance: a dense line drawn as a band of its days' lowest to
// highest under their means, markers giving way to their totals per week as
// bars, and markers' labels kept inside the plot; zoomed in, as ever.
#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>

#include "chart_fixture.hpp"

namespace {

using charts::chart_point;
using charts::chart_scene;
using charts::day_ms;
using namespace charts_test;

constexpr double season_start = 1'767'225'600'000;  // 1 January 2026, in ms
constexpr int days = 200;

// A reading every 10 minutes swinging between 400 and 600 each day: 500 on
// average; and a watering of 100 mL at noon every other day.
class Overview : public ChartSet {
protected:
    Overview() {
        charts::series line;
        line.name = "Pod 1 soil moisture";
        line.chart = 1;
        line.axis = axis::moisture;
        line.style.colour = QColor(46, 139, 87);
        for (int k = 0; k < days * 144; ++k) {
            const double x = season_start + k * 600'000.0;
            line.points.push_back({x, static_cast<float>(500 + 100 * std::sin(2 * M_PI * k / 144)), k});
        }
        charts::series water;
        water.name = "Pod 1 waterings (mL)";
        water.chart = 1;
        water.axis = axis::water;
        water.style = {charts::series_shape::dots, QColor(230, 120, 20), Qt::SolidLine, 5.5, true};
        charts::stretch_totals per_day{static_cast<double>(day_ms), {}}, per_week{7.0 * day_ms, {}};
        for (int day = 0; day < days; ++day) {
            const double midnight = season_start + day * static_cast<double>(day_ms);
            if (day % 7 == 0) per_week.points.push_back({midnight, 0, -1});
            if (day % 2 != 0) continue;
            water.points.push_back({midnight + day_ms / 2.0, 100, 100'000 + day});
            per_day.points.push_back({midnight, 100, -1});
            per_week.points.back().y += 100;
        }
        water.totals = {per_day, per_week};
        charts_.set_series({line, water}, {season_start, season_start + days * static_cast<double>(day_ms)}, true,
                           chart_scene::span_rule::whole);
    }
    const charts::series& moisture() const { return charts_.all_series()[0]; }
    const charts::series& waterings() const { return charts_.all_series()[1]; }
    QColor pixel(const QImage& picture, std::size_t axis, double x, double y) const {
        return picture.pixelColor(lower_->position_of(axis, x, y)->toPoint());
    }
    // The pixel a dense line through that value fills.
    QColor line_pixel_at(const QImage& picture, double x, double y) const {
        return picture.pixelColor(line_pixel(*lower_, *lower_->position_of(axis::moisture, x, y)));
    }
};

// At the season's scale the line is its days' band, lowest to highest, light,
// with their means joined over it; a day shown, it is its points again.
TEST_F(Overview, ADenseLineAtASeasonsScaleIsABandOfItsDaysUnderTheirMeans) {
    charts_.set_visible(1, false);
    // Noon of day 100: inside the band below its mean, and the mean.
    const double noon = season_start + 100.5 * day_ms;
    QImage picture = lower_picture();
    const QColor line = moisture().look.line.color();
    const QColor band = pixel(picture, axis::moisture, noon, 430);
    EXPECT_GT(colour_distance(band, Qt::white), 30) << band.name().toStdString();
    EXPECT_GT(colour_distance(band, line), 100) << band.name().toStdString();
    EXPECT_LT(colour_distance(line_pixel_at(picture, noon, 500), line), 60);
    // Above the days' swing: nothing (a grid line at most).
    const QPointF above = *lower_->position_of(axis::moisture, noon, 600) - QPointF(0, 4);
    ASSERT_GT(above.y(), lower_->frame().plot.top());
    EXPECT_LT(colour_distance(picture.pixelColor(above.toPoint()), Qt::white), 90);

    // 06:00 of day 100, the day's highest, shown with half a day either side:
    // the line passes far above 430 there.
    const double six = season_start + 100.25 * day_ms;
    charts_.show_span({six - day_ms / 2.0, six + day_ms / 2.0});
    picture = lower_picture();
    EXPECT_LT(colour_distance(line_pixel_at(picture, six, 600), line), 60);
    const QColor below = pixel(picture, axis::moisture, six, 430);
    EXPECT_LT(colour_distance(below, Qt::white), 90) << below.name().toStdString();
}

// At the season's scale the waterings are their totals per week, as bars
// under the lines on an axis that holds them; the readout tells the week's.
// A few weeks shown, they are dots again, on an axis of their own amounts.
TEST_F(Overview, MarkersGiveWayToTheirTotalsPerWeekAsBars) {
    charts_.set_visible(0, false);
    QImage picture = lower_picture();
    // The waterings' colour, two fifths see-through on white.
    const QColor colour = waterings().look.colour;
    const QColor bar_colour((colour.red() * 150 + 255 * 105) / 255, (colour.green() * 150 + 255 * 105) / 255, (colour.blue() * 150 + 255 * 105) / 255);
    const auto water_axis = [&] { return lower_->frame().axis(axis::water)->range; };
    EXPECT_GE(water_axis().high, 400);
    // Week 10's bar, from 0 to 400 (four waterings).
    const double week = season_start + 70 * day_ms;
    const QColor bar = pixel(picture, axis::water, week + 3.5 * day_ms, 50);
    EXPECT_LT(colour_distance(bar, bar_colour), 30) << bar.name().toStdString();
    EXPECT_GT(colour_distance(pixel(picture, axis::water, week + 3.5 * day_ms, 420), bar_colour), 100);
    const QString read = charts_.readout(1, week + 3.5 * day_ms, 1, lower_->frame().pixels_per_unit());
    EXPECT_TRUE(read.endsWith(" · Pod 1 waterings (mL) 400 a week")) << read.toStdString();

    charts_.show_span({season_start + 60 * day_ms, season_start + 81 * day_ms});
    picture = lower_picture();
    EXPECT_LT(water_axis().high, 400);
    const chart_point dot = waterings().points[35];  // day 70 at noon
    EXPECT_LT(colour_distance(pixel(picture, axis::water, dot.x, dot.y), waterings().look.colour), 60);
    EXPECT_GT(colour_distance(pixel(picture, axis::water, dot.x + 3 * day_ms, 50), bar_colour), 100);
}

// A marker's label stays inside the plot, clear of what stands beside it.
TEST_F(Overview, AMarkersLabelStaysInsideThePlot) {
    charts_.set_visible(0, false);
    const chart_point dot = waterings().points[35];
    charts_.show_span({dot.x, dot.x + 10 * day_ms});
    const QImage picture = lower_picture();
    const charts::chart_frame& f = lower_->frame();
    const QPointF at = *lower_->position_of(axis::water, dot.x, dot.y);
    ASSERT_NEAR(at.x(), f.plot.left(), 0.5);
    // The label's row, left of the plot: no grey of its text.
    int grey = 0;
    for (int y = static_cast<int>(at.y()) - 30; y < static_cast<int>(at.y()) - 5; ++y) {
        for (int x = 0; x < static_cast<int>(f.plot.left()) - 1; ++x) grey += colour_distance(picture.pixelColor(x, y), QColor(60, 60, 60)) < 150;
    }
    EXPECT_EQ(grey, 0);
    // And inside it, above the dot: its text.
    int inside = 0;
    for (int y = static_cast<int>(at.y()) - 30; y < static_cast<int>(at.y()) - 5; ++y) {
        for (int x = static_cast<int>(f.plot.left()) + 1; x < static_cast<int>(f.plot.left()) + 40; ++x) {
            inside += colour_distance(picture.pixelColor(x, y), QColor(60, 60, 60)) < 150;
        }
    }
    EXPECT_GT(inside, 5);
}

}  // namespace
