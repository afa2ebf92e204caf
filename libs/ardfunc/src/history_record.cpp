// SPDX-License-Identifier: MIT
// The event codes of history records and the record decoder.
#include "ardfunc/history_record.hpp"

#include <algorithm>
#include <charconv>

#include "ardfunc/reply.hpp"
#include "ardfunc/wire_values.hpp"

namespace ardfunc {

namespace {

// A record: the stamp, the type at 5, the event's data from 6 on.
constexpr std::size_t type_at = 5;
constexpr std::size_t data_at = 6;

// One row ties an event to its type byte, its display name and the length of its data. The
// decoder's fixed offsets and the accepted reply length both depend on these rows, so a changed
// layout needs both the row and its case in decode_history_record changed.
struct event_code {
    history_event event;
    byte type;
    std::string_view name;
    std::size_t data_size;  // bytes of event data the decoder reads
};

// Each size is the sum of its fields: slave sensors take 1 + 1 + 4 + 4 = 10 bytes, pod sensors 1 +
// 4 + 2 = 7. history_event::unknown has no row, so code_of returns null for it.
constexpr std::array<event_code, 5> event_codes = {{
    {history_event::lockout, 0, "lockout", 1},                // lockout
    {history_event::watered, 1, "watered", 3},                // pod, water (16-bit)
    {history_event::watering_failed, 2, "watering failed", 1},  // pod
    {history_event::slave_sensors, 3, "slave sensors", 10},   // slave, light, air temperature, air humidity
    {history_event::pod_sensors, 4, "pod sensors", 7},        // pod, soil temperature, soil moisture (16-bit)
}};

const event_code* code_of(history_event event) {
    for (const event_code& c : event_codes) {
        if (c.event == event) return &c;
    }
    return nullptr;
}

double float_at(const history_record& r, std::size_t i) { return byte_to_float({r[i], r[i + 1], r[i + 2], r[i + 3]}); }

int int16_at(const history_record& r, std::size_t i) { return static_cast<int>(int_recalc(r[i], r[i + 1])); }

// std::to_chars ignores the locale, so the decimal separator stays a point whatever the user's
// settings.
std::string one_decimal(double value) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1).ptr;
    return std::string(buf, end);
}

}  // namespace

std::string_view history_event_name(history_event event) {
    const event_code* c = code_of(event);
    return c != nullptr ? c->name : "unknown";
}

// A type byte without a row, such as 5, becomes history_event::unknown instead of an error.
history_event history_event_of_type(byte type) {
    for (const event_code& c : event_codes) {
        if (c.type == type) return c.event;
    }
    return history_event::unknown;
}

std::optional<byte> history_event_type(history_event event) {
    const event_code* c = code_of(event);
    return c != nullptr ? std::optional<byte>(c->type) : std::nullopt;
}

// Doesn't check the record's length: the longest cases read the ten bytes at 6 to 15. Only the
// fields of the decoded event are set; the others keep their history_entry defaults.
history_entry decode_history_record(const history_record& r) {
    history_entry e;
    for (std::size_t i = 0; i < e.stamp.size(); ++i) e.stamp[i] = r[i];
    e.event = history_event_of_type(r[type_at]);
    constexpr std::size_t d = data_at;
    switch (e.event) {
        case history_event::lockout: e.lockout = r[d]; break;
        case history_event::watered:
            e.pod = r[d];
            e.water_ml = int16_at(r, d + 1);
            break;
        case history_event::watering_failed: e.pod = r[d]; break;
        case history_event::slave_sensors:
            e.slave = r[d];
            e.light_lux = r[d + 1];
            e.air_temperature_c = float_at(r, d + 2);
            e.air_humidity_percent = float_at(r, d + 6);
            break;
        case history_event::pod_sensors:
            e.pod = r[d];
            e.soil_temperature_c = float_at(r, d + 1);
            e.soil_moisture = int16_at(r, d + 5);
            break;
        case history_event::unknown: {
            e.unknown_type = r[type_at];
            // Keeps the type and ten raw bytes, as many as the longest known event has, so an
            // unrecognised record can still be shown.
            std::array<int, 10> data{};
            for (std::size_t i = 0; i < data.size(); ++i) data[i] = r[d + i];
            e.unknown_data = data;
            break;
        }
    }
    return e;
}

// Rebuilds a history record around the reply's data so that live readings and stored ones share
// one decoder. The stamp stays all zero, as the reply carries none.
std::optional<history_entry> decode_sensor_reply(history_event event, const reply& buf) {
    const event_code* c = code_of(event);
    // Length byte, the data, the end marker.
    if (c == nullptr || !is_complete(buf) || buf->size() != c->data_size + 2) return std::nullopt;
    history_record r{};
    r[type_at] = c->type;
    // Drops the length byte and the end marker: a 9-byte pod reply puts its 7 data bytes at 6 to
    // 12. The exact size check above keeps this copy within the record.
    std::copy(buf->begin() + 1, buf->end() - 1, r.begin() + data_at);
    return decode_history_record(r);
}

// Gives 12 for slave sensors and 9 for pod sensors, the same lengths decode_sensor_reply demands;
// 0 means the event is no sensor reading.
std::size_t sensor_reply_size(history_event event) {
    if (event != history_event::slave_sensors && event != history_event::pod_sensors) return 0;
    return code_of(event)->data_size + 2;
}

// Events other than the two sensor readings give an empty string.
std::string sensor_reading_text(const history_entry& reading) {
    switch (reading.event) {
        case history_event::slave_sensors:
            return "Light " + std::to_string(reading.light_lux) + " lux · air " +
                   one_decimal(reading.air_temperature_c) + " °C · humidity " +
                   one_decimal(reading.air_humidity_percent) + " %";
        case history_event::pod_sensors:
            return "Soil " + one_decimal(reading.soil_temperature_c) + " °C · moisture " +
                   std::to_string(reading.soil_moisture);
        default: return "";
    }
}

}  // namespace ardfunc
