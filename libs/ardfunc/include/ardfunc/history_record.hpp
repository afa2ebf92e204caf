// SPDX-License-Identifier: MIT
// One history record as a unit stores it, and what it says: the event codes
// and the one decoder the log writer, the log reader, the CSV and the viewer
// all share.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "ardfunc/protocol.hpp"
#include "ardfunc/reply.hpp"

namespace ardfunc {

// Five time-stamp bytes, the event type, ten bytes of event data.
using history_record = std::array<byte, protocol::record_size>;

enum class history_event { lockout, watered, watering_failed, slave_sensors, pod_sensors, unknown };

// "lockout", "watered", "watering failed", "slave sensors", "pod sensors", "unknown".
std::string_view history_event_name(history_event event);
// The event a record's type byte names: 0 to 4 as above, unknown for any other.
history_event history_event_of_type(byte type);
// The type byte a known event is stored under; nothing for unknown.
std::optional<byte> history_event_type(history_event event);

// One entry of a history: a decoded record, or an entry read from a log. Only
// the fields of its event carry meaning; the others stay 0.
struct history_entry {
    std::size_t line = 0;        // 1-based line of the log it was read from; 0 for a record
    long long number = 0;        // its number as the log wrote it; 0 for a record
    std::array<int, 5> stamp{};  // t0..t4
    history_event event = history_event::unknown;
    int lockout = 0;               // lockout
    int pod = 0;                   // watered, watering_failed, pod_sensors
    int slave = 0;                 // slave_sensors
    int water_ml = 0;              // watered
    int light_lux = 0;             // slave_sensors
    double air_temperature_c = 0;  // slave_sensors
    double air_humidity_percent = 0;
    double soil_temperature_c = 0;  // pod_sensors
    int soil_moisture = 0;
    // unknown: the type and ten data bytes. A decoded record has both; older
    // logs wrote neither (the entry's number and stamp only, the next entry on
    // the same line), so an entry read from one may lack both.
    std::optional<int> unknown_type;
    std::optional<std::array<int, 10>> unknown_data;

    friend bool operator==(const history_entry&, const history_entry&) = default;
};

// What the record says: its stamp, its event and the event's fields (16-bit
// values low byte first, floats as four IEEE 754 bytes widened unchanged).
history_entry decode_history_record(const history_record& record);

// A sensor query's reply carries the event data of the matching history
// record, between its length byte and its end marker: slave_sensors the slave,
// the light in lux, the air temperature and humidity; pod_sensors the pod, the
// soil temperature and moisture. The reply decoded as the data of a record of
// `event` (stamp 0); nothing when the reply is not complete or does not hold
// exactly that event's data.
std::optional<history_entry> decode_sensor_reply(history_event event, const reply& buf);
// The length of a complete sensor reply for `event`, length byte and end
// marker included (12 for slave_sensors, 9 for pod_sensors); 0 for other events.
std::size_t sensor_reply_size(history_event event);
// "Light 122 lux · air 22.0 °C · humidity 50.0 %" or "Soil 17.8 °C · moisture 540"
// (UTF-8, one decimal, independent of the locale); "" for other events.
std::string sensor_reading_text(const history_entry& reading);

}  // namespace ardfunc
