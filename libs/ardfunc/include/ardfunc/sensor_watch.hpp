// SPDX-License-Identifier: MIT
// Watching a master's sensors: rounds of sensor queries, the readings they
// give, and the shortest interval between rounds that a line can serve.
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/history_record.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/reply.hpp"
#include "ardfunc/ser_com.hpp"

namespace ardfunc {

// A master serves up to six slaves and six pods, numbered from 0 on the wire.
inline constexpr int watched_slave_limit = protocol::slaves_served;
inline constexpr int watched_pod_limit = protocol::pods_served;

struct watched_unit {
    history_event event = history_event::slave_sensors;  // slave_sensors or pod_sensors
    int number = 0;                                      // the slave or pod, counted from 0
    friend bool operator==(const watched_unit&, const watched_unit&) = default;
};

// "slave 2", "pod 1": the unit as people count it, from 1.
std::string watched_unit_name(const watched_unit& unit);
// The unit a sensor query of the master asks for; nothing for any other frame.
std::optional<watched_unit> unit_asked(const frame& request);

// The given slaves, then the given pods, in the order given.
std::vector<watched_unit> watched_units(std::span<const int> slaves, std::span<const int> pods);
// Every slave and pod a master can serve: what a first round asks when none are named.
std::vector<watched_unit> every_watched_unit();

struct sensor_reading {
    watched_unit unit;
    reply_outcome reply;
    // The reading; nothing when the reply was missing, not in the layout of
    // the unit's history record, or a reading of another unit.
    std::optional<history_entry> entry;
};

// Sends the unit's sensor query and decodes the reply. A reply carries the
// number of the unit it is of: a reading of another unit (a late reply to an
// earlier query) is no reading of this one. Throws what the port throws
// (serial_error, operation_cancelled).
sensor_reading read_sensors(ser_com& port, const watched_unit& unit);
// The reply of `unit`'s query decoded; nothing when it is not a reading of that unit.
std::optional<history_entry> reading_of(const watched_unit& unit, const reply& buf);
// Why a reading gave no entry: "no reply", "zero length", "a reading of slave
// 3", "not a reading"; empty when it gave one.
std::string missing_reading_text(const sensor_reading& reading);

// The longest one round of `units` can take on a line of `speed` baud (8N1):
// each request and its full reply on the wire, plus one read time-out for
// each unit, which a unit that does not answer costs; rounded up to a tenth
// of a second, as intervals are shown.
std::chrono::milliseconds shortest_watch_interval(std::span<const watched_unit> units, long long speed,
                                                  std::chrono::milliseconds read_timeout);

// Seconds as typed: "10", "0.5", "2.25", "10.0000" (no sign) in whole
// milliseconds, a part of one rounded up ("0.0001" is 1 ms, which the line's
// shortest interval then refuses with its own figure); nothing for any other
// text, for 0 or for more than a day.
std::optional<std::chrono::milliseconds> parse_interval_seconds(std::string_view text);
// The seconds of `interval` rounded up to a tenth: 1234 ms is "1.3", 10000 ms "10".
std::string interval_seconds_text(std::chrono::milliseconds interval);

// A reading as an entry of the CSV: numbered by its round (from 1), stamped
// with the local time `when` as a unit stamps its history (day, month,
// two-digit year, hour, minute).
history_entry stamped_reading(const history_entry& reading, long long round, std::time_t when);
// Its row written: stamped so, and its date time to the second of `when`, so
// that rounds within one minute keep their order on a spreadsheet's time axis.
void write_reading_row(history_csv_writer& csv, const history_entry& reading, long long round, std::time_t when);

}  // namespace ardfunc
