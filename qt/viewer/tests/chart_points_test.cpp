// SPDX-License-Identifier: GPL-3.0-or-later
// The charts' points without a window: which series each event makes, leaving
// out what cannot be drawn, order, thinning, time ticks, the water axis and its lanes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <numeric>
#include <set>
#include <ostream>
#include <string>

#include "viewer/chart_points.hpp"
#include "test_support/year_of_logs.hpp"
#include "viewer/history_records.hpp"

namespace viewer {

void PrintTo(const chart_point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ", record " << p.record << ")"; }
void PrintTo(const time_tick& t, std::ostream* out) { *out << "{" << t.at << ", label " << static_cast<int>(t.label) << "}"; }

}  // namespace viewer

namespace {

using viewer::chart_point;
using viewer::point_group;
using viewer::time_tick;

TEST(ChartPoints, AReadingThatIsNoNumberIsLeftOut) {
    point_group g;
    g.add(1, 20.5, 0);
    g.add(2, NAN, 1);
    g.add(3, INFINITY, 2);
    g.add(4, -INFINITY, 3);
    g.add(5, -3, 4);
    EXPECT_EQ(g.points, (std::vector<chart_point>{{1, 20.5, 0}, {5, -3, 4}}));
}

// Points come in runs in time order, a log each, the logs in the order of
// their names (which is not that of time); equal times keep their order.
TEST(ChartPoints, SortingByTimeKeepsTheOrderOfEqualTimes) {
    const struct {
        std::vector<double> xs;  // the record of each is its place here
        std::vector<int> records;  // sorted
        std::set<std::size_t> log_starts = {};
    } cases[] = {
        {{3, 1, 3, 2, 1}, {1, 4, 3, 0, 2}},
        {{1, 2, 3, 4}, {0, 1, 2, 3}},
        // Days 30 and 58, then 31 and 59, then 1: logs of two days each.
        {{30, 30.5, 58, 58.5, 31, 31.5, 59, 1, 1.5}, {7, 8, 0, 1, 4, 5, 2, 3, 6}},
        // The same as logs of one day each, in the order of their names.
        {{30, 30.5, 58, 58.5, 31, 31.5, 59, 1, 1.5}, {7, 8, 0, 1, 4, 5, 2, 3, 6}, {2, 4, 6, 7}},
        {{5, 6, 7, 1, 2, 3}, {3, 4, 5, 0, 1, 2}, {3}},
        // Two logs that share a stretch of time.
        {{1, 3, 5, 2, 3, 4}, {0, 3, 1, 4, 5, 2}, {3}},
        {{2, 2, 1, 2, 2, 1, 2}, {2, 5, 0, 1, 3, 4, 6}},
        {{2, 2, 1, 2, 2, 1, 2}, {2, 5, 0, 1, 3, 4, 6}, {2, 5}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        point_group g;
        for (std::size_t i = 0; i < c.xs.size(); ++i) {
            if (c.log_starts.contains(i)) g.start_log();
            g.add(c.xs[i], 0, int(i));
        }
        g.sort_by_x();
        std::vector<int> records;
        for (const chart_point& p : g.points) records.push_back(p.record);
        EXPECT_EQ(records, c.records) << testing::PrintToString(c.xs);
    }
}

struct thinning_case {
    const char* name;
    friend void PrintTo(const thinning_case& c, std::ostream* out) { *out << c.name; }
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
    for (int x : c.kept) expected.push_back({double(x), float(c.ys[std::size_t(x)]), 10 * x});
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
        thinning_case{"TheFirstOfEqualExtremesIsKept", {4, 1, 1, 9, 9, 6, 2, 8, 2, 8}, 2, 0, 10, {1, 3, 6, 7}},
        // A column whose lowest and highest are one point keeps that point.
        thinning_case{"AColumnOfOnePointKeepsIt", {5, 1, 9, 3, 4, 7}, 2, 0, 10, {1, 2, 5}},
        thinning_case{"AColumnOfEqualValuesKeepsItsFirst", {2, 2, 2, 2, 2, 2, 2}, 2, 0, 6, {0, 3, 6}}),
    [](const testing::TestParamInfo<thinning_case>& info) { return info.param.name; });

struct drawing_case {
    const char* name;
    friend void PrintTo(const drawing_case& c, std::ostream* out) { *out << c.name; }
    std::vector<double> ys;  // at x = 0, 1, 2 ...; record = 10 * x
    double x_low, x_high;
    int columns;
    std::vector<int> drawn;  // the x of each point drawn
};

class PointsToDraw : public testing::TestWithParam<drawing_case> {};

TEST_P(PointsToDraw, AreThoseOfTheSpanThinnedToItsPixelsAndOneBeyondEachEdge) {
    const drawing_case& c = GetParam();
    point_group g;
    for (std::size_t i = 0; i < c.ys.size(); ++i) g.add(double(i), c.ys[i], 10 * int(i));
    std::vector<chart_point> expected;
    for (int x : c.drawn) expected.push_back({double(x), float(c.ys[std::size_t(x)]), 10 * x});
    EXPECT_EQ(viewer::points_to_draw(g.points, c.x_low, c.x_high, c.columns), expected);
}

INSTANTIATE_TEST_SUITE_P(
    ChartPoints, PointsToDraw,
    testing::Values(
        drawing_case{"NoPointsDrawNothing", {}, 0, 10, 100, {}},
        drawing_case{"AWidePlotDrawsEveryPoint", {5, 1, 9, 3, 4, 7}, 0, 5, 100, {0, 1, 2, 3, 4, 5}},
        // Columns of width 5: lowest then highest in the first, highest then lowest in the second.
        drawing_case{"ANarrowPlotKeepsTheLowestAndHighestOfEachColumn", {5, 1, 9, 3, 4, 7, 8, 2, 6, 3}, 0, 10, 2, {1, 2, 6, 7}},
        // Zoomed to 3..5.5 over one pixel: 2 and 6 lead the line to the edges.
        drawing_case{"AZoomedSpanKeepsTheNeighboursBeyondItsEdges", {5, 1, 9, 3, 4, 7, 8, 2}, 3, 5.5, 1, {2, 3, 5, 6}},
        drawing_case{"ASpanBeforeEveryPointDrawsTheLineFromTheFirst", {5, 1, 9}, -10, -5, 100, {0}},
        drawing_case{"ASpanAfterEveryPointDrawsTheLineToTheLast", {5, 1, 9}, 5, 10, 100, {2}},
        drawing_case{"ASpanBetweenTwoPointsDrawsTheLineJoiningThem", {5, 1, 9, 3}, 1.2, 1.8, 100, {1, 2}},
        drawing_case{"NoColumnsCountAsOne", {5, 1, 9, 3, 6}, 0, 5, 0, {1, 2}}),
    [](const testing::TestParamInfo<drawing_case>& info) { return info.param.name; });

struct runs_case {
    const char* name;
    friend void PrintTo(const runs_case& c, std::ostream* out) { *out << c.name; }
    int count;                           // points at x = 0, 1, 2 ...
    std::vector<double> gaps;
    std::vector<std::vector<int>> runs;  // the x of each run's points
};

class LineRuns : public testing::TestWithParam<runs_case> {};

TEST_P(LineRuns, BreakWhereAGapLiesBetweenTwoPoints) {
    const runs_case& c = GetParam();
    std::vector<chart_point> points;
    for (int x = 0; x < c.count; ++x) points.push_back({double(x), 5, x});
    std::vector<std::vector<int>> got;
    for (const auto run : viewer::line_runs(points, c.gaps)) {
        got.emplace_back();
        for (const chart_point& p : run) got.back().push_back(int(p.x));
    }
    EXPECT_EQ(got, c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    ChartPoints, LineRuns,
    testing::Values(runs_case{"NoPointsNoRun", 0, {1.5}, {}},
                    runs_case{"NoGapsOneRun", 4, {}, {{0, 1, 2, 3}}},
                    runs_case{"AGapBetweenTwoPointsBreaksTheLineThere", 5, {1.5}, {{0, 1}, {2, 3, 4}}},
                    // A reading missing before the first or after the last leaves no line to break.
                    runs_case{"GapsBeyondTheEndsBreakNothing", 3, {-1, 2.5, 7}, {{0, 1, 2}}},
                    // Only a gap strictly between two points breaks the line.
                    runs_case{"AGapAtAPointBreaksNothing", 3, {1}, {{0, 1, 2}}},
                    runs_case{"SeveralGapsBetweenTwoPointsBreakItOnce", 4, {0.2, 0.5, 0.7, 2.5}, {{0}, {1, 2}, {3}}},
                    runs_case{"EachPointBetweenGapsIsARunOfItsOwn", 3, {0.5, 1.5}, {{0}, {1}, {2}}}),
    [](const testing::TestParamInfo<runs_case>& info) { return info.param.name; });

constexpr long long minute = 60'000, hour = 60 * minute, day = 24 * hour;
// 1 June 2026 00:00 UTC, in ms since the epoch.
constexpr long long june_1 = 1'780'272'000'000;
constexpr long long june(int date, int h, int m) { return june_1 + (date - 1) * day + h * hour + m * minute; }

struct ticks_case {
    const char* name;
    friend void PrintTo(const ticks_case& c, std::ostream* out) { *out << c.name; }
    long long x_min, x_max, utc_offset;
    int max_count;
    std::vector<time_tick> ticks;
    long long finest_step = 60'000;
};

class TimeTicks : public testing::TestWithParam<ticks_case> {};

TEST_P(TimeTicks, FallOnWholeLocalTimesInsideTheSpanAsManyAsThereIsRoomFor) {
    const ticks_case& c = GetParam();
    EXPECT_EQ(viewer::nice_time_ticks(double(c.x_min), double(c.x_max), c.utc_offset, c.max_count, c.finest_step), c.ticks);
}

constexpr auto date_and_time = viewer::tick_label::date_and_time, date = viewer::tick_label::date;
constexpr auto time_of_day = viewer::tick_label::time, date_and_seconds = viewer::tick_label::date_and_seconds;
constexpr auto seconds = viewer::tick_label::time_with_seconds, date_and_year = viewer::tick_label::date_and_year;
constexpr long long second = 1000;

INSTANTIATE_TEST_SUITE_P(
    ChartPoints, TimeTicks,
    testing::Values(
        ticks_case{"HourlyOverAFewHours", june(9, 10, 20), june(9, 14, 50), 0, 4,
                   {{june(9, 11, 0), date_and_time}, {june(9, 12, 0), time_of_day}, {june(9, 13, 0), time_of_day},
                    {june(9, 14, 0), time_of_day}}},
        ticks_case{"OnLocalHoursHalfAnHourOffUtc", june(9, 10, 20), june(9, 12, 50), 5 * hour + 30 * minute, 3,
                   {{june(9, 10, 30), date_and_time}, {june(9, 11, 30), time_of_day}, {june(9, 12, 30), time_of_day}}},
        ticks_case{"MidnightIsLabelledByItsDate", june(9, 20, 0), june(10, 4, 0), 0, 3,
                   {{june(9, 21, 0), date_and_time}, {june(10, 0, 0), date}, {june(10, 3, 0), time_of_day}}},
        ticks_case{"DailyWhereThereIsRoomForFewLabelledByDateOnly", june(9, 5, 0), june(12, 5, 0), 0, 4,
                   {{june(10, 0, 0), date}, {june(11, 0, 0), date}, {june(12, 0, 0), date}}},
        ticks_case{"MinutesWhenZoomedIn", june(9, 10, 3), june(9, 10, 31), 0, 4,
                   {{june(9, 10, 10), date_and_time}, {june(9, 10, 20), time_of_day}, {june(9, 10, 30), time_of_day}}},
        // Half minutes would fit eight labels, but steps are whole minutes at least.
        ticks_case{"NoFinerThanTheFinestStep", june(9, 10, 3), june(9, 10, 6), 0, 8,
                   {{june(9, 10, 3), date_and_time}, {june(9, 10, 4), time_of_day}, {june(9, 10, 5), time_of_day},
                    {june(9, 10, 6), time_of_day}}},
        ticks_case{"HalfMinutesWhereSecondsAreAllowed", june(9, 10, 3), june(9, 10, 5), 0, 8,
                   {{june(9, 10, 3), date_and_seconds}, {june(9, 10, 3) + 30 * second, seconds}, {june(9, 10, 4), seconds},
                    {june(9, 10, 4) + 30 * second, seconds}, {june(9, 10, 5), seconds}},
                   second},
        ticks_case{"SecondsOverAFewSeconds", june(9, 10, 3) + 2 * second, june(9, 10, 3) + 47 * second, 0, 4,
                   {{june(9, 10, 3) + 10 * second, date_and_seconds}, {june(9, 10, 3) + 20 * second, seconds},
                    {june(9, 10, 3) + 30 * second, seconds}, {june(9, 10, 3) + 40 * second, seconds}},
                   second},
        ticks_case{"ACenturyTakesEveryFewWidestStepsWithTheYear", 0, 100 * 364 * day, 0, 5,
                   {{0, date_and_year},
                    {21 * 364 * day, date_and_year},
                    {42 * 364 * day, date_and_year},
                    {63 * 364 * day, date_and_year},
                    {84 * 364 * day, date_and_year}}},
        ticks_case{"NoneInAReversedSpan", june(9, 5, 0), june(8, 5, 0), 0, 9, {}}),
    [](const testing::TestParamInfo<ticks_case>& info) { return info.param.name; });

TEST(ChartPoints, ANiceStepIsOneTwoOrFiveTimesAPowerOfTen) {
    const struct {
        double span;
        int max_count;
        double step;
    } cases[] = {{400, 4, 100}, {402.5, 4, 200}, {115, 4, 50}, {3, 10, 0.5}, {0, 4, 1}, {1e6, 3, 5e5}};
    for (const auto& c : cases) EXPECT_EQ(viewer::nice_step(c.span, c.max_count), c.step) << c.span << " / " << c.max_count;
}

// A value axis holds every reading with a little room, starts at whole steps,
// and has no more steps than asked; readings that are never below 0 get no axis below it.
TEST(ChartPoints, AValueAxisHoldsTheReadingsAtWholeNiceSteps) {
    const struct {
        double low, high;
        int max_steps;
        viewer::value_axis axis;
    } cases[] = {{12.3, 27.9, 8, {10, 30, 5}},         {12.3, 27.9, 3, {10, 30, 10}}, {0, 255, 6, {0, 300, 50}},
                 {540, 540, 4, {539.5, 540.5, 0.5}}, {-3.2, 4.1, 4, {-5, 5, 5}},    {0.2, 0.4, 5, {0, 1, 0.2}},
                 {400, 402, 1, {0, 500, 500}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " to " << c.high << " in " << c.max_steps << " steps");
        const viewer::value_axis got = viewer::value_axis_of(c.low, c.high, c.max_steps);
        EXPECT_EQ(got, c.axis);
        EXPECT_LE(got.low, c.low);
        EXPECT_GT(got.high, c.high);
        EXPECT_LE((got.high - got.low) / got.step, c.max_steps);
    }
}

TEST(ChartPoints, TheWaterAxisStartsAtZeroWithRoomAboveTheLargestWateringForItsLabel) {
    const struct {
        double water_max;
        viewer::value_axis axis;
    } cases[] = {{230, {0, 287.5, 100}}, {NAN, {0, 125, 50}}, {1200, {0, 1500, 500}}, {0, {0, 125, 50}}};
    for (const auto& c : cases) EXPECT_EQ(viewer::water_axis_of(c.water_max, 4), c.axis) << c.water_max;
}

struct labels_case {
    const char* name;
    friend void PrintTo(const labels_case& c, std::ostream* out) { *out << c.name; }
    std::vector<viewer::label_box> boxes;  // by their left edge
    std::vector<bool> printed;
};

class LabelsApart : public testing::TestWithParam<labels_case> {};

TEST_P(LabelsApart, PrintEachThatOverlapsNoneBeforeIt) {
    const labels_case& c = GetParam();
    double widest = 0;
    for (const auto& b : c.boxes) widest = std::max(widest, b.right - b.left);
    EXPECT_EQ(viewer::labels_apart(c.boxes, 2, widest), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    ChartPoints, LabelsApart,
    testing::Values(
        labels_case{"ApartAreAllPrinted", {{0, 0, 20, 10}, {30, 0, 50, 10}, {60, 0, 80, 10}}, {true, true, true}},
        // "340/310/260/290": the second and third overlap the first, the fourth is clear of it.
        labels_case{"OneOverAnotherIsLeftOut", {{0, 0, 20, 10}, {5, 3, 25, 13}, {15, 0, 35, 10}, {23, 0, 43, 10}},
                    {true, false, false, true}},
        labels_case{"CloserThanTheGapIsLeftOut", {{0, 0, 20, 10}, {21, 0, 41, 10}}, {true, false}},
        labels_case{"AboveOneAnotherTheyStandApart", {{0, 0, 20, 10}, {5, 20, 25, 30}, {10, 40, 30, 50}}, {true, true, true}},
        // Left out, a label blocks nothing: the third is compared with the first only.
        labels_case{"ALabelLeftOutBlocksNothing", {{0, 0, 20, 10}, {15, 0, 35, 10}, {30, 0, 50, 10}}, {true, false, true}},
        labels_case{"NoneNoLabel", {}, {}}),
    [](const testing::TestParamInfo<labels_case>& info) { return info.param.name; });

using ardfunc::history_entry;
using ardfunc::history_event;

history_entry slave_sensors(int slave, double temperature, double humidity, int lux) {
    history_entry e;
    e.event = history_event::slave_sensors;
    e.slave = slave;
    e.air_temperature_c = temperature;
    e.air_humidity_percent = humidity;
    e.light_lux = lux;
    return e;
}
history_entry pod_sensors(int pod, double temperature, int moisture) {
    history_entry e;
    e.event = history_event::pod_sensors;
    e.pod = pod;
    e.soil_temperature_c = temperature;
    e.soil_moisture = moisture;
    return e;
}
history_entry pod_event(history_event event, int pod, int water_ml = 0) {
    history_entry e;
    e.event = event;
    e.pod = pod;
    e.water_ml = water_ml;
    return e;
}
history_entry lockout() { return pod_event(history_event::lockout, 0); }

struct at {
    double x;
    history_entry entry;
};

// A series as the legend names it, with its points.
struct named_series {
    std::string name;
    std::vector<chart_point> points;
    friend bool operator==(const named_series&, const named_series&) = default;
    friend void PrintTo(const named_series& s, std::ostream* out) {
        *out << s.name << ":";
        for (const chart_point& p : s.points) *out << " (" << p.x << ", " << p.y << ", record " << p.record << ")";
    }
};

struct series_case {
    const char* name;
    friend void PrintTo(const series_case& c, std::ostream* out) { *out << c.name; }
    std::vector<at> records;
    std::vector<int> rows;  // all when empty
    std::vector<named_series> series;
    double x_min, x_max;
};

class SeriesOfRecords : public testing::TestWithParam<series_case> {};

TEST_P(SeriesOfRecords, FollowTheTableOfChartedQuantities) {
    const series_case& c = GetParam();
    std::vector<viewer::viewer_record> records;
    for (const at& r : c.records) records.push_back({0, &r.entry, r.x});
    std::vector<int> rows = c.rows;
    if (rows.empty()) {
        rows.resize(records.size());
        std::iota(rows.begin(), rows.end(), 0);
    }

    const viewer::charted_points got = viewer::chart_points_of(records, rows);
    std::vector<named_series> named;
    for (const viewer::series_points& s : got.series) {
        named.push_back({viewer::series_name(s), s.group.points});
    }
    EXPECT_EQ(named, c.series);
    EXPECT_EQ(got.x_min, c.x_min);
    EXPECT_EQ(got.x_max, c.x_max);
}

INSTANTIATE_TEST_SUITE_P(
    ChartPoints, SeriesOfRecords,
    testing::Values(
        series_case{"ASlavesSensorsMakeALinePerSlaveForEachQuantity",
                    {{1, slave_sensors(1, 20.5, 40, 200)}, {2, slave_sensors(0, 21, 41, 210)}, {3, slave_sensors(1, 22, 42, 220)}},
                    {},
                    {{"Slave 1 air temperature (°C)", {{2, 21, 1}}},
                     {"Slave 2 air temperature (°C)", {{1, 20.5, 0}, {3, 22, 2}}},
                     {"Slave 1 air humidity (%)", {{2, 41, 1}}},
                     {"Slave 2 air humidity (%)", {{1, 40, 0}, {3, 42, 2}}},
                     {"Slave 1 light (lux)", {{2, 210, 1}}},
                     {"Slave 2 light (lux)", {{1, 200, 0}, {3, 220, 2}}}},
                    1,
                    3},
        series_case{"APodsSensorsMakeItsMoistureLineBeforeItsTemperatureLine",
                    {{5, pod_sensors(2, 18.5, 700)}, {4, pod_sensors(2, 18, 710)}},
                    {},
                    {{"Pod 3 soil moisture", {{4, 710, 1}, {5, 700, 0}}},
                     {"Pod 3 soil temperature (°C)", {{4, 18, 1}, {5, 18.5, 0}}}},
                    4,
                    5},
        series_case{"EachPodsWateringsAreASeriesInTimeOrder",
                    {{5, pod_event(history_event::watered, 3, 300)},
                     {5, pod_event(history_event::watered, 1, 100)},
                     {4, pod_event(history_event::watered, 2, 200)}},
                    {},
                    {{"Pod 2 waterings (mL)", {{5, 100, 1}}},
                     {"Pod 3 waterings (mL)", {{4, 200, 2}}},
                     {"Pod 4 waterings (mL)", {{5, 300, 0}}}},
                    4,
                    5},
        // Lockouts in lane 0, each pod's failed waterings in the lane above its number.
        series_case{"LockoutsThenEachPodsFailedWateringsInALaneOfTheirOwn",
                    {{1, pod_event(history_event::watering_failed, 2)},
                     {2, lockout()},
                     {1, pod_event(history_event::watering_failed, 1)},
                     {3, pod_event(history_event::watering_failed, 2)}},
                    {},
                    {{"Lockouts", {{2, 0, 1}}},
                     {"Pod 2 failed waterings", {{1, 2, 2}}},
                     {"Pod 3 failed waterings", {{1, 3, 0}, {3, 3, 3}}}},
                    1,
                    3},
        series_case{"UnknownEventsAreNotChartedNorWidenTheSpan",
                    {{1, pod_event(history_event::unknown, 0)},
                     {5, pod_event(history_event::watered, 0, 150)},
                     {9, pod_event(history_event::unknown, 0)}},
                    {},
                    {{"Pod 1 waterings (mL)", {{5, 150, 1}}}},
                    5,
                    5},
        series_case{"OnlyTheRowsGivenAreCharted",
                    {{1, lockout()}, {2, pod_event(history_event::watered, 0, 150)}, {3, lockout()}},
                    {2, 1},
                    {{"Pod 1 waterings (mL)", {{2, 150, 1}}}, {"Lockouts", {{3, 0, 2}}}},
                    2,
                    3},
        // A line keeps every point: it is thinned when drawn, to the width it is drawn at.
        series_case{"LinesAndMarkersKeepEveryPoint",
                    {{0, pod_sensors(0, 15, 500)}, {1, pod_sensors(0, 14, 400)}, {2, pod_sensors(0, 16, 600)},
                     {11, pod_sensors(0, 14.5, 450)}, {12, pod_sensors(0, 15.5, 550)}, {13, pod_sensors(0, 15, 500)},
                     {20, lockout()}, {20, lockout()}, {20, lockout()}, {20, lockout()}, {20, lockout()}},
                    {},
                    {{"Pod 1 soil moisture", {{0, 500, 0}, {1, 400, 1}, {2, 600, 2}, {11, 450, 3}, {12, 550, 4}, {13, 500, 5}}},
                     {"Pod 1 soil temperature (°C)", {{0, 15, 0}, {1, 14, 1}, {2, 16, 2}, {11, 14.5, 3}, {12, 15.5, 4}, {13, 15, 5}}},
                     {"Lockouts", {{20, 0, 6}, {20, 0, 7}, {20, 0, 8}, {20, 0, 9}, {20, 0, 10}}}},
                    0,
                    20}),
    [](const testing::TestParamInfo<series_case>& info) { return info.param.name; });

// A slave's missing reading breaks its three air lines, a pod's its two soil
// lines; other units' lines and the markers have none, and each widens the span.
TEST(ChartPoints, AMissingReadingIsAGapInItsUnitsLines) {
    const std::vector<history_entry> entries = {slave_sensors(0, 20, 40, 200), pod_sensors(1, 15, 500),
                                                pod_event(history_event::watered, 1, 100), slave_sensors(0, 21, 41, 210),
                                                pod_sensors(1, 16, 510)};
    const double xs[] = {10, 10, 12, 30, 30};
    std::vector<viewer::viewer_record> records;
    for (std::size_t i = 0; i < entries.size(); ++i) records.push_back({0, &entries[i], xs[i]});
    using viewer::unit_ref;
    const std::vector<viewer::missing_reading> missing = {
        {20, {unit_ref::slave, 0}}, {25, {unit_ref::pod, 1}}, {15, {unit_ref::pod, 1}}, {40, {unit_ref::slave, 2}}};
    const viewer::charted_points got = viewer::chart_points_of(records, {0, 1, 2, 3, 4}, missing);
    std::vector<std::pair<std::string, std::vector<double>>> gaps;
    for (const viewer::series_points& s : got.series) gaps.emplace_back(viewer::series_name(s), s.group.gaps);
    EXPECT_EQ(gaps, (decltype(gaps){{"Slave 1 air temperature (°C)", {20}},
                                    {"Slave 1 air humidity (%)", {20}},
                                    {"Slave 1 light (lux)", {20}},
                                    {"Pod 2 soil moisture", {15, 25}},
                                    {"Pod 2 soil temperature (°C)", {15, 25}},
                                    {"Pod 2 waterings (mL)", {}}}));
    EXPECT_EQ(got.x_min, 10);
    EXPECT_EQ(got.x_max, 40);
}

// A line of a few points shows each, so that one point is seen at all;
// markers are always shown.
TEST(ChartPoints, AFewPointsOfALineAreMarked) {
    const auto& moisture = viewer::charted_quantities[3];
    const auto& waterings = viewer::charted_quantities[5];
    ASSERT_EQ(moisture.form, viewer::chart_form::pod_lines);
    ASSERT_EQ(waterings.form, viewer::chart_form::pod_dots);
    const auto points = [](std::size_t n) { return point_group{std::vector<chart_point>(n)}; };
    EXPECT_TRUE(viewer::shows_markers({&moisture, 0, points(1)}));
    EXPECT_TRUE(viewer::shows_markers({&moisture, 0, points(viewer::few_points)}));
    EXPECT_FALSE(viewer::shows_markers({&moisture, 0, points(viewer::few_points + 1)}));
    EXPECT_TRUE(viewer::shows_markers({&waterings, 0, points(500)}));
}

}  // namespace

namespace {

// A month of the year of logs as records, the logs in the order of their
// names, x the minute of the year.
struct month_of_logs {
    month_of_logs() {
        std::vector<test_support::year_log> logs;
        for (int day = 0; day < 31; ++day) {
            for (int unit = 0; unit < test_support::year_unit_count; ++unit) logs.push_back(test_support::year_log_of(unit, day));
        }
        std::sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        for (std::size_t l = 0; l < logs.size(); ++l) {
            for (const auto& r : logs[l].records) {
                const history_entry e = ardfunc::decode_history_record(r);
                const double x = ((e.stamp[1] - 1) * 31 + e.stamp[0]) * 1440.0 + e.stamp[3] * 60 + e.stamp[4];
                records.push_back(*viewer::viewer_record::packed(static_cast<int>(l), e, x));
            }
        }
    }
    std::vector<int> rows_where(const std::function<bool(const viewer::viewer_record&)>& keep) const {
        std::vector<int> rows;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (keep(records[i])) rows.push_back(static_cast<int>(i));
        }
        return rows;
    }
    std::vector<viewer::viewer_record> records;
};

}  // namespace

// Many records are gathered on several threads: each slave's and pod's series
// is what its records alone give, the span that of them all.
TEST(ChartPoints, ManyRecordsGiveEachUnitsSeriesAsItsRecordsAlone) {
    const month_of_logs month;
    const std::vector<int> all = month.rows_where([](const auto&) { return true; });
    ASSERT_GT(all.size(), 50'000u);  // enough to be gathered on several threads
    const viewer::charted_points got = viewer::chart_points_of(month.records, all);
    std::vector<std::optional<viewer::unit_ref>> units = {std::nullopt};  // lockouts
    for (int n = 0; n < 6; ++n) units.insert(units.end(), {viewer::unit_ref{viewer::unit_ref::slave, n}, viewer::unit_ref{viewer::unit_ref::pod, n}});
    std::size_t series = 0;
    for (const auto& unit : units) {
        const std::vector<int> rows = month.rows_where([&](const viewer::viewer_record& r) { return r.unit() == unit; });
        ASSERT_LT(rows.size(), 50'000u);
        for (const viewer::series_points& alone : viewer::chart_points_of(month.records, rows).series) {
            ++series;
            const auto same = std::find_if(got.series.begin(), got.series.end(), [&](const viewer::series_points& s) {
                return s.quantity == alone.quantity && s.unit == alone.unit;
            });
            ASSERT_NE(same, got.series.end()) << viewer::series_name(alone);
            EXPECT_EQ(same->group.points, alone.group.points) << viewer::series_name(alone);
        }
    }
    EXPECT_EQ(got.series.size(), series);
    const auto [first, last] = std::minmax_element(month.records.begin(), month.records.end(),
                                                   [](const auto& a, const auto& b) { return a.x < b.x; });
    EXPECT_EQ(got.x_min, first->x);
    EXPECT_EQ(got.x_max, last->x);
}
