// SPDX-License-Identifier: GPL-3.0-or-later
// A line's hours and days summed up: buckets on whole local hours and days,
// the local offset asked once a day, and which level a plot draws.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "charts/bands.hpp"
#include "charts/series.hpp"

namespace charts {

void PrintTo(const band_bucket& b, std::ostream* out) {
    *out << "[" << b.start << ", " << b.end << ") " << b.low << " " << b.mean << " " << b.high;
}

}  // namespace charts

namespace {

using charts::band_bucket;
using charts::chart_point;
using charts::day_ms;
using charts::hour_ms;

constexpr double june_1 = 1'780'272'000'000;  // 1 June 2026 00:00 UTC

struct buckets_case {
    const char* name;
    friend void PrintTo(const buckets_case& c, std::ostream* out) { *out << c.name; }
    std::vector<std::pair<double, float>> points;  // ms after 1 June 00:00 UTC, value
    long long width, offset;
    std::vector<band_bucket> buckets;  // starts and ends after 1 June 00:00 UTC
};

class TimeBuckets : public testing::TestWithParam<buckets_case> {};

TEST_P(TimeBuckets, HoldTheLowestMeanAndHighestOfEachWholeLocalStretch) {
    const buckets_case& c = GetParam();
    std::vector<chart_point> points;
    for (const auto& [x, y] : c.points) points.push_back({june_1 + x, y, 0});
    int asked = 0;
    const auto got = charts::time_buckets(points, c.width, [&](double) {
        ++asked;
        return c.offset;
    });
    std::vector<band_bucket> expected = c.buckets;
    for (band_bucket& b : expected) b.start += june_1, b.end += june_1;
    EXPECT_EQ(got, expected);
    // Once a day of the points, not once a point.
    EXPECT_LE(asked, 2);
}

constexpr double h = hour_ms, m = 60'000;

INSTANTIATE_TEST_SUITE_P(
    Bands, TimeBuckets,
    testing::Values(
        buckets_case{"NoPointsNoBucket", {}, hour_ms, 0, {}},
        buckets_case{"EachHourItsOwn", {{10 * m, 4}, {20 * m, 8}, {59 * m, 6}, {h, 1}, {h + 30 * m, 3}}, hour_ms, 0,
                     {{0, h, 4, 6, 8}, {h, 2 * h, 1, 2, 3}}},
        buckets_case{"AnHourWithoutPointsHasNoBucket", {{10 * m, 4}, {3 * h + 5 * m, 2}}, hour_ms, 0, {{0, h, 4, 4, 4}, {3 * h, 4 * h, 2, 2, 2}}},
        // Local time half an hour ahead of UTC: hours start at half past in UTC.
        buckets_case{"OnLocalHours", {{10 * m, 4}, {40 * m, 6}}, hour_ms, 30 * 60'000,
                     {{-30 * m, 30 * m, 4, 4, 4}, {30 * m, 90 * m, 6, 6, 6}}},
        // Two hours ahead: a local day starts at 22:00 UTC the day before.
        buckets_case{"OnLocalDays", {{h, 1}, {21 * h, 3}, {23 * h, 5}}, day_ms, 2 * hour_ms,
                     {{-2 * h, 22 * h, 1, 2, 3}, {22 * h, 46 * h, 5, 5, 5}}}),
    [](const testing::TestParamInfo<buckets_case>& info) { return info.param.name; });

// A line is drawn as a band where its points outnumber the pixels and its
// widest stretch at most widest_band_pixels wide is chosen.
TEST(Bands, APlotDrawsTheWidestStretchAFewPixelsWideWhereThePointsOutnumberThePixels) {
    const std::vector<charts::band_level> levels = {{hour_ms, {}}, {day_ms, {}}};
    const struct {
        double span_days;
        std::size_t points;
        int columns;
        long long level;  // 0: the points
    } cases[] = {
        {365, 100'000, 1000, day_ms},    // a day 2.7 pixels wide
        {30, 10'000, 1000, hour_ms},     // an hour 1.4 pixels wide, a day 33
        {7, 2'000, 1000, 0},             // an hour 6 pixels wide
        {365, 900, 1000, 0},             // fewer points than pixels
        {365, 1000, 1000, 0},            // as many
        {365, 1001, 1000, day_ms},
        {1000.0 / 24 / 4.99, 5'000, 1000, hour_ms},  // an hour just under five pixels wide
        {1000.0 / 24 / 5.01, 5'000, 1000, 0},        // just over
    };
    for (const auto& c : cases) {
        const charts::band_level* got = charts::band_level_for(levels, c.points, 0, c.span_days * day_ms, c.columns);
        EXPECT_EQ(got == nullptr ? 0 : got->width_ms, c.level) << c.span_days << " days, " << c.points << " points";
    }
}

// Markers give way to the finest totals at least a few pixels wide once a
// stretch of the finest is narrower than markers need.
TEST(Totals, MarkersGiveWayToTheFinestStretchThatIsWideEnough) {
    const std::vector<double> widths = {1, 7};  // a day and a week, in days
    const struct {
        double pixels_per_day;
        int shown;
    } cases[] = {{20, -1}, {charts::markers_give_way_pixels, -1}, {7.9, 0}, {charts::least_bar_pixels, 0}, {2.9, 1}, {0.2, 1}};
    for (const auto& c : cases) EXPECT_EQ(charts::stretch_shown(widths, c.pixels_per_day), c.shown) << c.pixels_per_day;
    EXPECT_EQ(charts::stretch_shown({}, 0.1), -1);
}

}  // namespace
