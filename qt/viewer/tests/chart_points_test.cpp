// The charts' points without a window: leaving out what cannot be drawn, order, thinning, time ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "viewer/chart_points.hpp"

namespace viewer {

void PrintTo(const chart_point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ", record " << p.record << ")"; }
void PrintTo(const time_ticks& t, std::ostream* out) {
    *out << "{" << t.first << ", " << t.last << ", " << t.count << ", \"" << t.format << "\"}";
}

}  // namespace viewer

namespace {

using viewer::chart_point;
using viewer::point_group;
using viewer::time_ticks;

TEST(ChartPoints, AReadingThatIsNoNumberIsLeftOut) {
    point_group g;
    g.add(1, 20.5, 0);
    g.add(2, NAN, 1);
    g.add(3, INFINITY, 2);
    g.add(4, -INFINITY, 3);
    g.add(5, -3, 4);
    EXPECT_EQ(g.points, (std::vector<chart_point>{{1, 20.5, 0}, {5, -3, 4}}));
}

TEST(ChartPoints, SortingByTimeKeepsTheOrderOfEqualTimes) {
    point_group g{{{3, 1, 0}, {1, 2, 1}, {3, 3, 2}, {2, 4, 3}, {1, 5, 4}}};
    g.sort_by_x();
    EXPECT_EQ(g.points, (std::vector<chart_point>{{1, 2, 1}, {1, 5, 4}, {2, 4, 3}, {3, 1, 0}, {3, 3, 2}}));
}

struct thinning_case {
    const char* name;
    std::vector<double> ys;  // at x = 0, 1, 2 ...; record = 10 * x
    int columns;
    double x_min, x_max;
    std::vector<int> kept;  // the x of each point kept
};

class Thinning : public testing::TestWithParam<thinning_case> {};

TEST_P(Thinning, KeepsWhatALineOfThatManyColumnsShows) {
    const thinning_case& c = GetParam();
    point_group g;
    for (std::size_t i = 0; i < c.ys.size(); ++i) g.add(double(i), c.ys[i], 10 * int(i));
    g.thin_to(c.columns, c.x_min, c.x_max);
    std::vector<chart_point> expected;
    for (int x : c.kept) expected.push_back({double(x), c.ys[std::size_t(x)], 10 * x});
    EXPECT_EQ(g.points, expected);
}

INSTANTIATE_TEST_SUITE_P(
    ChartPoints, Thinning,
    testing::Values(
        thinning_case{"NoMoreThanTwoPerColumnAreLeftAsTheyAre", {5, 1, 9, 3}, 2, 0, 10, {0, 1, 2, 3}},
        thinning_case{"AnEmptySpanIsLeftAsItIs", {5, 1, 9, 3, 4, 7}, 2, 3, 3, {0, 1, 2, 3, 4, 5}},
        // Columns of width 5: lowest then highest in the first, highest then lowest in the second.
        thinning_case{"EachColumnKeepsItsLowestAndHighestInTimeOrder", {5, 1, 9, 3, 4, 7, 8, 2, 6, 3}, 2, 0, 10, {1, 2, 6, 7}},
        // Of several equal lowest or highest values, the first is kept.
        thinning_case{"TheFirstOfEqualExtremesIsKept", {4, 1, 1, 9, 9, 6, 2, 8, 2, 8}, 2, 0, 10, {1, 3, 6, 7}}),
    [](const testing::TestParamInfo<thinning_case>& info) { return info.param.name; });

constexpr long long minute = 60'000, hour = 60 * minute, day = 24 * hour;
// 1 June 2026 00:00 UTC, in ms since the epoch.
constexpr long long june_1 = 1'780'272'000'000;
constexpr long long june(int date, int h, int m) { return june_1 + (date - 1) * day + h * hour + m * minute; }

struct ticks_case {
    const char* name;
    long long x_min, x_max, utc_offset;
    time_ticks ticks;
};

class TimeTicks : public testing::TestWithParam<ticks_case> {};

TEST_P(TimeTicks, FallOnWholeLocalHoursOrDaysAtMostNine) {
    const ticks_case& c = GetParam();
    EXPECT_EQ(viewer::nice_time_ticks(double(c.x_min), double(c.x_max), c.utc_offset), c.ticks);
}

INSTANTIATE_TEST_SUITE_P(
    ChartPoints, TimeTicks,
    testing::Values(
        ticks_case{"HourlyOverAFewHours", june(9, 10, 20), june(9, 14, 50), 0,
                   {june(9, 10, 0), june(9, 15, 0), 6, "d MMM hh:mm"}},
        ticks_case{"OnLocalHoursHalfAnHourOffUtc", june(9, 10, 20), june(9, 14, 50), 5 * hour + 30 * minute,
                   {june(9, 9, 30), june(9, 15, 30), 7, "d MMM hh:mm"}},
        ticks_case{"ThreeHourlyOverMostOfADay", june(9, 0, 30), june(9, 19, 30), 0,
                   {june(9, 0, 0), june(9, 21, 0), 8, "d MMM hh:mm"}},
        ticks_case{"TwiceADayOverThreeDays", june(9, 5, 0), june(12, 5, 0), 0,
                   {june(9, 0, 0), june(12, 12, 0), 8, "d MMM hh:mm"}},
        ticks_case{"DailyOverAWeekLabelledByDateOnly", june(1, 0, 0), june(8, 0, 0), 0,
                   {june(1, 0, 0), june(9, 0, 0), 9, "d MMM"}},
        ticks_case{"ACenturyTakesTheWidestStepAndAtMostSixtyTicks", 0, 100 * 364 * day, 0,
                   {0, 101 * 364 * day, 60, "d MMM"}}),
    [](const testing::TestParamInfo<ticks_case>& info) { return info.param.name; });

}  // namespace
