// SPDX-License-Identifier: MIT
// The year of logs: named and written as dumps are, read back whole, every
// event there with plausible values, readings evenly spaced but for the outage.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ardfunc/calendar.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "test_support/temp_folder.hpp"
#include "test_support/year_of_logs.hpp"

namespace {

using ardfunc::history_entry;
using ardfunc::history_event;
using test_support::year_log_of;

// Minutes since 1 January 2026 of an entry's stamp.
long long minute_of(const history_entry& e) {
    const auto when = ardfunc::stamp_as_date(e.stamp);
    EXPECT_TRUE(when.has_value());
    // A stamp that is no date fails the test without stopping it, and -1 lets the caller carry on.
    if (!when) return -1;
    long long days = when->day - 1;
    for (int m = 1; m < when->month; ++m) days += ardfunc::days_in_month(when->year, m);
    // 365 fits 2026 and 2027, the only whole years crossed by a stamp up to the end of 2028. For
    // 11 March 2026 the sum is 10 + 31 + 28 = 69, the zero-based day the first test starts from.
    for (int y = test_support::year_first_year; y < when->year; ++y) days += 365;
    return (days * 24 + when->hour) * 60 + when->minute;
}

// Decodes the records in memory and keeps their order, so the whole-year test needs no files on
// disk.
std::vector<history_entry> entries_of(const test_support::year_log& log) {
    std::vector<history_entry> out;
    for (const auto& r : log.records) out.push_back(ardfunc::decode_history_record(r));
    return out;
}

// Goes through real files: three days from day 69 are written to a temporary folder, and each is
// loaded again and checked for its day, its order and the units it names.
TEST(YearOfLogs, DaysWrittenAsDumpsReadBackAsEachUnitsRecordsOfThatDay) {
    test_support::temp_folder folder;
    const auto paths = test_support::write_year_of_logs(folder.path() / "year", 69, 3);
    ASSERT_EQ(paths.size(), 3u * test_support::year_unit_count);
    // A log is named for the midnight that ends its day, so the date is one later than that of its
    // records, and the minutes carry the unit's index.
    EXPECT_EQ(paths[0].filename(), "histoy log 12-03-2026 00-00.txt");  // day 69 is 11 March
    EXPECT_EQ(paths[6].filename(), "histoy log 12-03-2026 00-06.txt");
    EXPECT_EQ(paths.back().filename(), "histoy log 14-03-2026 00-06.txt");
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i].filename().string());
        // Paths run through all units of one day before the next day starts. With seven units,
        // index 8 is unit 1 on day 70.
        const int unit = static_cast<int>(i) % test_support::year_unit_count;
        const long long day = 69 + static_cast<long long>(i) / test_support::year_unit_count;
        const ardfunc::loaded_log log = ardfunc::load_history_log(paths[i]);
        ASSERT_EQ(log.read_error, "");
        EXPECT_TRUE(log.contents.unreadable_lines.empty());
        ASSERT_EQ(log.contents.entries.size(), std::size_t{test_support::year_log_records});
        std::set<int> units;
        long long last = -1;
        for (const history_entry& e : log.contents.entries) {
            const long long minute = minute_of(e);
            EXPECT_EQ(minute / (24 * 60), day);
            // Equal minutes are allowed, because several records may carry the same stamp; only a
            // step back in time fails.
            EXPECT_LE(last, minute);
            last = minute;
            if (unit == test_support::year_master) {
                EXPECT_NE(e.event, history_event::slave_sensors);
                units.insert(e.pod);
            } else {
                EXPECT_EQ(e.event, history_event::slave_sensors);
                units.insert(e.slave);
            }
        }
        // The master's log must mention all six pods and nothing else, while a slave's log must
        // name that slave alone.
        const std::set<int> expected = unit == test_support::year_master ? std::set<int>{0, 1, 2, 3, 4, 5} : std::set<int>{unit};
        EXPECT_EQ(units, expected);
    }
}

TEST(YearOfLogs, TheYearHoldsEveryEventWithPlausibleValuesUnderNamesOfItsOwn) {
    std::set<std::string> names;
    std::map<history_event, int> events;
    // Kept outside the day loop, so the spacing is also checked across midnight, from the last
    // reading in one log to the first in the next.
    std::map<int, long long> last_reading;  // per slave
    std::vector<std::pair<long long, long long>> slave_gaps;  // longer than the usual spacing
    std::size_t records = 0;
    for (int day = 0; day < test_support::year_day_count; ++day) {
        for (int unit = 0; unit < test_support::year_unit_count; ++unit) {
            const auto log = year_log_of(unit, day);
            names.insert(log.name);
            const auto entries = entries_of(log);
            records += entries.size();
            for (std::size_t i = 0; i < entries.size(); ++i) {
                const history_entry& e = entries[i];
                ++events[e.event];
                switch (e.event) {
                    case history_event::slave_sensors: {
                        EXPECT_GT(e.air_temperature_c, -15);
                        EXPECT_LT(e.air_temperature_c, 40);
                        EXPECT_GE(e.air_humidity_percent, 20);
                        EXPECT_LE(e.air_humidity_percent, 97);
                        const long long at = minute_of(e);
                        // The contains test comes first because a slave's first reading has
                        // nothing before it, and operator[] would add a zero and report a false
                        // gap. Readings at minutes 100 and 106 pass; 100 and 107 are recorded as a
                        // gap.
                        if (last_reading.contains(e.slave) && at - last_reading[e.slave] > 6) {
                            slave_gaps.emplace_back(last_reading[e.slave], at);
                        }
                        last_reading[e.slave] = at;
                        break;
                    }
                    case history_event::pod_sensors:
                        EXPECT_GE(e.soil_moisture, 170);
                        EXPECT_LE(e.soil_moisture, 840);
                        EXPECT_GT(e.soil_temperature_c, -5);
                        EXPECT_LT(e.soil_temperature_c, 30);
                        break;
                    case history_event::watered:
                        EXPECT_GE(e.water_ml, 150);
                        EXPECT_LE(e.water_ml, 350);
                        break;
                    case history_event::watering_failed: {
                        // Its lockout is the next event but readings, unless the day ends first.
                        auto next = i + 1;
                        while (next < entries.size() && entries[next].event == history_event::pod_sensors) ++next;
                        // When the log ends first there is nothing to compare here; the equal
                        // totals of failures and lockouts below still cover that pair.
                        if (next < entries.size()) {
                            EXPECT_EQ(entries[next].event, history_event::lockout);
                            EXPECT_EQ(entries[next].lockout, e.pod);
                        }
                        break;
                    }
                    case history_event::lockout:
                    case history_event::unknown: break;
                }
            }
        }
    }
    // A set drops duplicates, so two logs sharing a name would make this count fall short.
    EXPECT_EQ(names.size(), std::size_t{test_support::year_day_count} * test_support::year_unit_count);
    // Written out as a number and not computed from the constants, so a change in the days, units
    // or log size shows up here.
    EXPECT_EQ(records, std::size_t{654'080});
    EXPECT_EQ(events[history_event::unknown], 0);
    EXPECT_GT(events[history_event::watered], 1000);
    EXPECT_GT(events[history_event::watering_failed], 20);
    EXPECT_EQ(events[history_event::lockout], events[history_event::watering_failed]);
    // Every reading of a slave within six minutes of the one before, but where it was off.
    const auto& outage = test_support::year_outages[0];
    // Both ends are put on the scale minute_of uses, minutes from the start of the year, with the
    // outage's day counted from 0.
    const long long off_from = outage.day * 24 * 60 + outage.from_minute, off_to = outage.day * 24 * 60 + outage.to_minute;
    // Gaps of all slaves share one list, so this allows a single gap in the whole year. It is an
    // ASSERT because the lines below index the first element.
    ASSERT_EQ(slave_gaps.size(), 1u);
    EXPECT_LT(slave_gaps[0].first, off_from);
    EXPECT_GE(slave_gaps[0].second, off_to);
    // The last reading falls before the outage and the next at or after its end, so for an outage
    // of 600 minutes the gap must be 601 to 605.
    EXPECT_LT(slave_gaps[0].second - slave_gaps[0].first, off_to - off_from + 6);
}

}  // namespace
