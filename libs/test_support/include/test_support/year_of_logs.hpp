// SPDX-License-Identifier: MIT
// A year of plausible history logs, as kept by someone who dumps every unit
// once a day: for the viewer's tests (a few days of it) and benchmarks (all of it).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ardfunc/history_record.hpp"

namespace test_support {

// Six slaves and the master, one log each a day, for the 365 days of 2026.
inline constexpr int year_slave_count = 6;
inline constexpr int year_master = year_slave_count;  // the unit number of the master's logs
inline constexpr int year_unit_count = year_slave_count + 1;
inline constexpr int year_pod_count = 6;
inline constexpr int year_day_count = 365;
inline constexpr int year_log_records = 256;
inline constexpr int year_first_year = 2026;  // day 0 is 1 January

struct year_log {
    // "histoy log DD-MM-YYYY HH-MM.txt": every unit is dumped just after the
    // day's midnight, unit u at 00:0u of the next day.
    std::string name;
    // year_log_records records of the day (its 24 hours), in time order. A
    // slave's: its own sensor readings, about every 5.6 minutes. The master's:
    // pod sensor readings of pods 0 to 5 in turn, and each pod's waterings
    // (150 to 350 mL; pod p is watered every 20 + 4p hours, day or night);
    // about one watering in twenty-five fails and is followed by a lockout
    // (the pod's number as its value) in the next minute, and the pod stays dry
    // until its next watering. Air and soil follow the day and the season.
    std::vector<ardfunc::history_record> records;
};

// Where a unit recorded nothing for some hours (it was off): its other
// readings of the day stand closer together, so that its log still holds
// year_log_records records.
struct year_outage {
    int unit;
    int day;
    int from_minute, to_minute;  // of the day: nothing stamped from, nor before to
};
// Slave 2 (the windows' slave 3) on 12 March, from 04:10 to 09:20.
inline constexpr year_outage year_outages[] = {{2, 70, 4 * 60 + 10, 9 * 60 + 20}};

// The log of `unit` (0 to 5 a slave, year_master the master) on `day` (0 to
// 364). Made from the unit and the day alone: a slice of the year is the same
// slice of the whole year.
year_log year_log_of(int unit, int day);

// Writes every unit's logs of `day_count` days from `first_day` into `folder`
// (made when missing), as the history writer writes them; returns their paths,
// day by day, units in order. Throws std::runtime_error naming a log that
// could not be written.
std::vector<std::filesystem::path> write_year_of_logs(const std::filesystem::path& folder, int first_day = 0,
                                                      int day_count = year_day_count);

}  // namespace test_support
