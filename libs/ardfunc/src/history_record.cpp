// The event codes of history records and the record decoder.
#include "ardfunc/history_record.hpp"

#include "ardfunc/wire_values.hpp"

namespace ardfunc {

namespace {

struct event_code {
    history_event event;
    byte type;
    std::string_view name;
};

constexpr std::array<event_code, 5> event_codes = {{
    {history_event::lockout, 0, "lockout"},
    {history_event::watered, 1, "watered"},
    {history_event::watering_failed, 2, "watering failed"},
    {history_event::slave_sensors, 3, "slave sensors"},
    {history_event::pod_sensors, 4, "pod sensors"},
}};

const event_code* code_of(history_event event) {
    for (const event_code& c : event_codes) {
        if (c.event == event) return &c;
    }
    return nullptr;
}

double float_at(const history_record& r, std::size_t i) { return byte_to_float({r[i], r[i + 1], r[i + 2], r[i + 3]}); }

int int16_at(const history_record& r, std::size_t i) { return static_cast<int>(int_recalc(r[i], r[i + 1])); }

}  // namespace

std::string_view history_event_name(history_event event) {
    const event_code* c = code_of(event);
    return c != nullptr ? c->name : "unknown";
}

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

history_entry decode_history_record(const history_record& r) {
    history_entry e;
    for (std::size_t i = 0; i < e.stamp.size(); ++i) e.stamp[i] = r[i];
    e.event = history_event_of_type(r[5]);
    switch (e.event) {
        case history_event::lockout: e.lockout = r[6]; break;
        case history_event::watered:
            e.pod = r[6];
            e.water_ml = int16_at(r, 7);
            break;
        case history_event::watering_failed: e.pod = r[6]; break;
        case history_event::slave_sensors:
            e.slave = r[6];
            e.light_lux = r[7];
            e.air_temperature_c = float_at(r, 8);
            e.air_humidity_percent = float_at(r, 12);
            break;
        case history_event::pod_sensors:
            e.pod = r[6];
            e.soil_temperature_c = float_at(r, 7);
            e.soil_moisture = int16_at(r, 11);
            break;
        case history_event::unknown: {
            e.unknown_type = r[5];
            std::array<int, 10> data{};
            for (std::size_t i = 0; i < data.size(); ++i) data[i] = r[6 + i];
            e.unknown_data = data;
            break;
        }
    }
    return e;
}

}  // namespace ardfunc
