// SPDX-License-Identifier: GPL-3.0-or-later
// The history's series without a window: which series each event makes,
// leaving out what cannot be drawn, gaps, the lanes, many records on threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <numeric>
#include <set>
#include <ostream>
#include <string>

#include "viewer/chart_points.hpp"
#include "test_support/year_of_logs.hpp"
#include "viewer/history_records.hpp"

namespace charts {

// Checks chart_points_of() in two ways: against tables of records with the series written out by
// hand, and on a month of generated logs, where gathering everything at once must give what each
// unit's records give alone. A table case goes from its entries to viewer records, through
// chart_points_of() and into named series that are compared whole, so the order of series and of
// points counts too. A point's key is the index of its record in the full list, not its place
// among the rows chosen. The PrintTo overloads only shape failure messages, and stand with their
// types because GoogleTest finds them by argument-dependent lookup.
void PrintTo(const chart_point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ", record " << p.key << ")"; }

}  // namespace charts

namespace {

using viewer::chart_point;
using viewer::point_group;

using ardfunc::history_entry;
using ardfunc::history_event;

// Units count from 0 here and from 1 in the legend: slave 1 is expected as "Slave 2". The stamp is
// left alone, since a record's x is given apart from its entry.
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
// The pod number is only a filler: lockouts are expected in one series that names no pod.
history_entry lockout() { return pod_event(history_event::lockout, 0); }

struct at {
    double x;
    history_entry entry;
};

// A series as the legend names it, with its points.
struct named_series {
    std::string name;
    std::vector<chart_point> points;
    // Memberwise and exact: the same points in another order, or under another key, make two
    // series unequal.
    friend bool operator==(const named_series&, const named_series&) = default;
    friend void PrintTo(const named_series& s, std::ostream* out) {
        *out << s.name << ":";
        for (const chart_point& p : s.points) *out << " (" << p.x << ", " << p.y << ", record " << p.key << ")";
    }
};

// An aggregate filled by position in the table below, so the order of its fields must match the
// order of the values there.
struct series_case {
    const char* name;
    friend void PrintTo(const series_case& c, std::ostream* out) { *out << c.name; }
    std::vector<at> records;
    // A case therefore cannot ask for a chart of no rows.
    std::vector<int> rows;  // all when empty
    std::vector<named_series> series;
    double x_min, x_max;
};

class SeriesOfRecords : public testing::TestWithParam<series_case> {};

TEST_P(SeriesOfRecords, FollowTheTableOfChartedQuantities) {
    const series_case& c = GetParam();
    std::vector<viewer::viewer_record> records;
    // The record is given the address of the table's own entry, so r has to be a reference: a copy
    // would be gone before chart_points_of() runs.
    for (const at& r : c.records) records.push_back({0, &r.entry, r.x});
    std::vector<int> rows = c.rows;
    if (rows.empty()) {
        rows.resize(records.size());
        // Three records give the rows 0, 1, 2.
        std::iota(rows.begin(), rows.end(), 0);
    }

    const viewer::charted_points got = viewer::chart_points_of(records, rows);
    std::vector<named_series> named;
    for (const viewer::series_points& s : got.series) {
        // Gaps are not carried over, so this table does not check them; the test of missing
        // readings does.
        named.push_back({viewer::series_name(s), s.group.points});
    }
    EXPECT_EQ(named, c.series);
    // Exact on purpose: the span's ends are the x of charted points, with no margin added.
    EXPECT_EQ(got.x_min, c.x_min);
    EXPECT_EQ(got.x_max, c.x_max);
}

// Expected points read {x, y, record}. Record 0 of the first case, slave 1 at x 1 with 20.5 °C,
// becomes {1, 20.5, 0} under "Slave 2 air temperature (°C)". Records given as x 5 then 4 come out
// as 4 then 5, and five lockouts at the same x all stay, in record order. A failed watering's y is
// its pod number plus one: pod 2 lies at 3, clear of the lockouts at 0. With rows {2, 1} the
// lockout at x 1 is left out, so the span starts at 2. The names become test names and must be
// unique.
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
    // Runs parallel to the entries: slave 0 and pod 1 are each read at 10 and 30, with the
    // watering at 12 between.
    const double xs[] = {10, 10, 12, 30, 30};
    std::vector<viewer::viewer_record> records;
    for (std::size_t i = 0; i < entries.size(); ++i) records.push_back({0, &entries[i], xs[i]});
    using viewer::unit_ref;
    // Pod 1's misses are given as 25 then 15 to show that gaps come out sorted. Slave 2 has no
    // reading at all, so its miss makes no series.
    const std::vector<viewer::missing_reading> missing = {
        {20, {unit_ref::slave, 0}}, {25, {unit_ref::pod, 1}}, {15, {unit_ref::pod, 1}}, {40, {unit_ref::slave, 2}}};
    const viewer::charted_points got = viewer::chart_points_of(records, {0, 1, 2, 3, 4}, missing);
    std::vector<std::pair<std::string, std::vector<double>>> gaps;
    for (const viewer::series_points& s : got.series) gaps.emplace_back(viewer::series_name(s), s.group.gaps);
    // Pod 2's waterings keep an empty list though that pod missed two readings. The outer
    // parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(gaps, (decltype(gaps){{"Slave 1 air temperature (°C)", {20}},
                                    {"Slave 1 air humidity (%)", {20}},
                                    {"Slave 1 light (lux)", {20}},
                                    {"Pod 2 soil moisture", {15, 25}},
                                    {"Pod 2 soil temperature (°C)", {15, 25}},
                                    {"Pod 2 waterings (mL)", {}}}));
    EXPECT_EQ(got.x_min, 10);
    // The last reading is at 30; the 40 comes from the miss of slave 2, which has no line.
    EXPECT_EQ(got.x_max, 40);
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
        // Sorted before the records are made, because each record stores its log's index in this
        // order.
        std::sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        for (std::size_t l = 0; l < logs.size(); ++l) {
            for (const auto& r : logs[l].records) {
                const history_entry e = ardfunc::decode_history_record(r);
                // Every month counts as 31 days, which keeps times in order but leaves a jump
                // after shorter months. 9 June 6:15 gives (5 * 31 + 9) * 1440 + 6 * 60 + 15 =
                // 236535.
                const double x = ((e.stamp[1] - 1) * 31 + e.stamp[0]) * 1440.0 + e.stamp[3] * 60 + e.stamp[4];
                // The entry is a local of this loop, so its address cannot go into the record as
                // in the tests above. The result is dereferenced at once: every entry of these
                // logs must be one that packed() accepts.
                records.push_back(*viewer::viewer_record::packed(static_cast<int>(l), e, x));
            }
        }
    }
    // Gives indices into the full list, in ascending order, so points gathered from a part carry
    // the same keys as those gathered from the whole.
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
    // Six slaves and six pods, with the unitless lockouts 13 groups in all.
    for (int n = 0; n < 6; ++n) units.insert(units.end(), {viewer::unit_ref{viewer::unit_ref::slave, n}, viewer::unit_ref{viewer::unit_ref::pod, n}});
    std::size_t series = 0;
    for (const auto& unit : units) {
        const std::vector<int> rows = month.rows_where([&](const viewer::viewer_record& r) { return r.unit() == unit; });
        // Keeps each unit alone under the size demanded of the whole above, so that the two
        // results are not gathered from equally large inputs.
        ASSERT_LT(rows.size(), 50'000u);
        // Looping over a member of the temporary result keeps that whole result alive until the
        // loop ends.
        for (const viewer::series_points& alone : viewer::chart_points_of(month.records, rows).series) {
            ++series;
            const auto same = std::find_if(got.series.begin(), got.series.end(), [&](const viewer::series_points& s) {
                return s.quantity == alone.quantity && s.unit == alone.unit;
            });
            // Has to stop the test, as the next line dereferences the iterator.
            ASSERT_NE(same, got.series.end()) << viewer::series_name(alone);
            EXPECT_EQ(same->group.points, alone.group.points) << viewer::series_name(alone);
        }
    }
    // The loop shows that each unit's series is in the whole; equal counts show that the whole has
    // none besides.
    EXPECT_EQ(got.series.size(), series);
    // Runs over all records, charted or not, so it matches the span only while the earliest and
    // latest x belong to charted records.
    const auto [first, last] = std::minmax_element(month.records.begin(), month.records.end(),
                                                   [](const auto& a, const auto& b) { return a.x < b.x; });
    EXPECT_EQ(got.x_min, first->x);
    EXPECT_EQ(got.x_max, last->x);
}
