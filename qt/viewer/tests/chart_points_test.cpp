// The charts' points without a window: which series each event makes, leaving
// out what cannot be drawn, order, thinning, time ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <ostream>
#include <string>

#include "viewer/chart_points.hpp"
#include "viewer/history_records.hpp"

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
        thinning_case{"TheFirstOfEqualExtremesIsKept", {4, 1, 1, 9, 9, 6, 2, 8, 2, 8}, 2, 0, 10, {1, 3, 6, 7}},
        // A column whose lowest and highest are one point keeps that point.
        thinning_case{"AColumnOfOnePointKeepsIt", {5, 1, 9, 3, 4, 7}, 2, 0, 10, {1, 2, 5}},
        thinning_case{"AColumnOfEqualValuesKeepsItsFirst", {2, 2, 2, 2, 2, 2, 2}, 2, 0, 6, {0, 3, 6}}),
    [](const testing::TestParamInfo<thinning_case>& info) { return info.param.name; });

constexpr long long minute = 60'000, hour = 60 * minute, day = 24 * hour;
// 1 June 2026 00:00 UTC, in ms since the epoch.
constexpr long long june_1 = 1'780'272'000'000;
constexpr long long june(int date, int h, int m) { return june_1 + (date - 1) * day + h * hour + m * minute; }

struct ticks_case {
    const char* name;
    friend void PrintTo(const ticks_case& c, std::ostream* out) { *out << c.name; }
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
    int columns;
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

    const viewer::charted_points got = viewer::chart_points_of(records, rows, c.columns);
    std::vector<named_series> named;
    for (const viewer::series_points& s : got.series) {
        std::string name = s.quantity->name;
        if (const auto unit = name.find("%1"); unit != std::string::npos) name.replace(unit, 2, std::to_string(s.unit));
        named.push_back({name, s.group.points});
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
                    400,
                    {{"Slave 0 air temperature (°C)", {{2, 21, 1}}},
                     {"Slave 1 air temperature (°C)", {{1, 20.5, 0}, {3, 22, 2}}},
                     {"Slave 0 air humidity (%)", {{2, 41, 1}}},
                     {"Slave 1 air humidity (%)", {{1, 40, 0}, {3, 42, 2}}},
                     {"Slave 0 light (lux)", {{2, 210, 1}}},
                     {"Slave 1 light (lux)", {{1, 200, 0}, {3, 220, 2}}}},
                    1,
                    3},
        series_case{"APodsSensorsMakeItsMoistureLineBeforeItsTemperatureLine",
                    {{5, pod_sensors(2, 18.5, 700)}, {4, pod_sensors(2, 18, 710)}},
                    {},
                    400,
                    {{"Pod 2 soil moisture", {{4, 710, 1}, {5, 700, 0}}},
                     {"Pod 2 soil temperature (°C)", {{4, 18, 1}, {5, 18.5, 0}}}},
                    4,
                    5},
        // Equal times: the lower pod first, whatever the order of the records.
        series_case{"EveryPodsWateringsAreOneSeriesInTimeOrder",
                    {{5, pod_event(history_event::watered, 3, 300)},
                     {5, pod_event(history_event::watered, 1, 100)},
                     {4, pod_event(history_event::watered, 2, 200)}},
                    {},
                    400,
                    {{"Waterings (mL)", {{4, 200, 2}, {5, 100, 1}, {5, 300, 0}}}},
                    4,
                    5},
        // Equal times keep the order of the records, whatever the pod.
        series_case{"LockoutsThenFailedWateringsStandAtZero",
                    {{1, pod_event(history_event::watering_failed, 2)},
                     {2, lockout()},
                     {1, pod_event(history_event::watering_failed, 1)}},
                    {},
                    400,
                    {{"Lockouts", {{2, 0, 1}}}, {"Failed waterings", {{1, 0, 0}, {1, 0, 2}}}},
                    1,
                    2},
        series_case{"UnknownEventsAreNotChartedNorWidenTheSpan",
                    {{1, pod_event(history_event::unknown, 0)},
                     {5, pod_event(history_event::watered, 0, 150)},
                     {9, pod_event(history_event::unknown, 0)}},
                    {},
                    400,
                    {{"Waterings (mL)", {{5, 150, 1}}}},
                    5,
                    5},
        series_case{"OnlyTheRowsGivenAreCharted",
                    {{1, lockout()}, {2, pod_event(history_event::watered, 0, 150)}, {3, lockout()}},
                    {2, 1},
                    400,
                    {{"Waterings (mL)", {{2, 150, 1}}}, {"Lockouts", {{3, 0, 2}}}},
                    2,
                    3},
        // Two columns over the span 0 to 20 of every record: the line keeps the
        // lowest and highest of each, the markers all.
        series_case{"LinesAreThinnedOverTheWholeSpanAndMarkersNot",
                    {{0, pod_sensors(0, 15, 500)}, {1, pod_sensors(0, 14, 400)}, {2, pod_sensors(0, 16, 600)},
                     {11, pod_sensors(0, 14.5, 450)}, {12, pod_sensors(0, 15.5, 550)}, {13, pod_sensors(0, 15, 500)},
                     {20, lockout()}, {20, lockout()}, {20, lockout()}, {20, lockout()}, {20, lockout()}},
                    {},
                    2,
                    {{"Pod 0 soil moisture", {{1, 400, 1}, {2, 600, 2}, {11, 450, 3}, {12, 550, 4}}},
                     {"Pod 0 soil temperature (°C)", {{1, 14, 1}, {2, 16, 2}, {11, 14.5, 3}, {12, 15.5, 4}}},
                     {"Lockouts", {{20, 0, 6}, {20, 0, 7}, {20, 0, 8}, {20, 0, 9}, {20, 0, 10}}}},
                    0,
                    20}),
    [](const testing::TestParamInfo<series_case>& info) { return info.param.name; });

}  // namespace
