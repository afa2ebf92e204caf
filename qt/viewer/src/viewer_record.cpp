// SPDX-License-Identifier: GPL-3.0-or-later
// Records packed into 32 bytes where their values allow, and their units.
#include "viewer/viewer_record.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace viewer {

using ardfunc::history_entry;
using ardfunc::history_event;

namespace {

// A float as four bytes: hundredths as a whole number, as the log writes
// floats, else the single-precision float a unit sends; false when neither
// gives the value back exactly.
bool pack_float(double v, unsigned char* at, bool& single) {
    // 21.37 gives 2137, and 2137 / 100 is 21.37 again, so it goes as a whole number. The limit of
    // 2e9 keeps the count inside 32 bits, and negative zero is turned away here because a whole 0
    // would lose its sign.
    const double hundredths = std::round(v * 100);
    if (std::isfinite(v) && std::abs(hundredths) < 2e9 && hundredths / 100 == v && !(v == 0 && std::signbit(v))) {
        const auto n = static_cast<std::int32_t>(hundredths);
        std::memcpy(at, &n, 4);
        single = false;
        return true;
    }
    const auto f = static_cast<float>(v);
    // Compared bit by bit, since == would take negative zero for zero and would refuse a NaN that
    // does come back unchanged. 0.1f widened to a double fails the hundredths test but passes this
    // one.
    if (std::bit_cast<std::uint64_t>(static_cast<double>(f)) != std::bit_cast<std::uint64_t>(v)) return false;
    std::memcpy(at, &f, 4);
    single = true;
    return true;
}

// `single` must be what pack_float reported for these bytes, as nothing in the four bytes
// themselves tells the two forms apart. The division is the one pack_float tested with, so the
// result is exact.
double unpack_float(const unsigned char* at, bool single) {
    if (single) {
        float f;
        std::memcpy(&f, at, 4);
        return f;
    }
    std::int32_t n;
    std::memcpy(&n, at, 4);
    return n / 100.0;
}

bool fits_byte(int v) { return v >= 0 && v <= 255; }
bool fits_word(int v) { return v >= 0 && v <= 0xFFFF; }

// Low byte first: 300 is stored as 44 and 1, and word_at gives 44 + 256 back. `v` has to pass
// fits_word beforehand, or its higher bits are lost.
void put_word(unsigned char* at, int v) {
    at[0] = static_cast<unsigned char>(v & 0xFF);
    at[1] = static_cast<unsigned char>(v >> 8);
}
int word_at(const unsigned char* at) { return at[0] | at[1] << 8; }

// Whether the fields that `e`'s event does not use hold nothing, as the
// packed record gives them back.
bool only_fields_of_its_event(const history_entry& e) {
    const auto zero = [](double v) { return std::bit_cast<std::uint64_t>(v) == 0; };
    const history_event event = e.event;
    const bool pod = event == history_event::watered || event == history_event::watering_failed ||
                     event == history_event::pod_sensors;
    return (event == history_event::lockout || e.lockout == 0) && (pod || e.pod == 0) &&
           (event == history_event::slave_sensors || (e.slave == 0 && e.light_lux == 0 && zero(e.air_temperature_c) &&
                                                      zero(e.air_humidity_percent))) &&
           (event == history_event::watered || e.water_ml == 0) &&
           (event == history_event::pod_sensors || (zero(e.soil_temperature_c) && e.soil_moisture == 0)) &&
           (event == history_event::unknown || (!e.unknown_type && !e.unknown_data)) &&
           e.unknown_type.has_value() == e.unknown_data.has_value();
}

}  // namespace

// Holds the address of `entry` in the bytes that otherwise carry packed values, not a copy of it.
// The entry must therefore stay where it is for as long as this record may be asked for it.
viewer_record::viewer_record(int log, const history_entry* entry, double x_) : x(x_) {
    set_log(log);
    log_and_flags_ |= std::uint32_t{entry_elsewhere} << 24;
    std::memcpy(bytes_.data(), &entry, sizeof entry);
}

void viewer_record::set_log(int log) {
    // The bits outside log_mask keep their flags, and bits of `log` beyond the mask are dropped.
    // That is why packed() checks the range before calling this.
    log_and_flags_ = (log_and_flags_ & ~log_mask) | (static_cast<std::uint32_t>(log) & log_mask);
}

// Gives a record only when entry() can rebuild `e` from it exactly; one value out of range is
// enough for nullopt, and the half-filled record is then thrown away.
std::optional<viewer_record> viewer_record::packed(int log, const history_entry& e, double x) {
    if (e.number < 0 || e.number > std::numeric_limits<std::int32_t>::max() || log < 0 ||
        static_cast<std::uint32_t>(log) > log_mask || !only_fields_of_its_event(e)) {
        return std::nullopt;
    }
    viewer_record r;
    r.x = x;
    r.set_log(log);
    r.number_ = static_cast<std::int32_t>(e.number);
    unsigned char* b = r.bytes_.data();
    for (std::size_t i = 0; i < 5; ++i) {
        if (!fits_byte(e.stamp[i])) return std::nullopt;
        b[i] = static_cast<unsigned char>(e.stamp[i]);
    }
    // Gathered from bit 0 and moved up by 24 at the end, clear of the log number in the low bits.
    std::uint32_t flags = 0;
    unsigned char* data = b + data_at;
    bool single = false;
    switch (e.event) {
        case history_event::lockout:
            if (!fits_byte(e.lockout)) return std::nullopt;
            data[0] = static_cast<unsigned char>(e.lockout);
            break;
        // Both waterings share one layout: the pod in byte 0, the water in bytes 1 and 2. For a
        // failed one the water is 0 by now, as only_fields_of_its_event has made sure.
        case history_event::watered:
        case history_event::watering_failed:
            if (!fits_byte(e.pod) || !fits_word(e.water_ml)) return std::nullopt;
            data[0] = static_cast<unsigned char>(e.pod);
            put_word(data + 1, e.water_ml);
            break;
        // Ten bytes in all: slave, light, then four for each float. The floats fall on odd
        // addresses or not as it happens, which the memcpy in pack_float allows for.
        case history_event::slave_sensors:
            if (!fits_byte(e.slave) || !fits_byte(e.light_lux)) return std::nullopt;
            data[0] = static_cast<unsigned char>(e.slave);
            data[1] = static_cast<unsigned char>(e.light_lux);
            if (!pack_float(e.air_temperature_c, data + 2, single)) return std::nullopt;
            // pack_float sets `single` whenever it succeeds, so one variable serves both floats as
            // long as it is read before the next call.
            if (single) flags |= first_float_single;
            if (!pack_float(e.air_humidity_percent, data + 6, single)) return std::nullopt;
            if (single) flags |= second_float_single;
            break;
        case history_event::pod_sensors:
            if (!fits_byte(e.pod) || !fits_word(e.soil_moisture)) return std::nullopt;
            data[0] = static_cast<unsigned char>(e.pod);
            if (!pack_float(e.soil_temperature_c, data + 1, single)) return std::nullopt;
            if (single) flags |= first_float_single;
            put_word(data + 5, e.soil_moisture);
            break;
        // The event byte carries the unknown type here, so a flag has to mark the record: a type
        // of 3, say, could otherwise be read as the known event numbered 3.
        case history_event::unknown:
            flags |= unknown_event;
            if (!e.unknown_type || !e.unknown_data) {
                flags |= unknown_without_data;
                break;
            }
            if (!fits_byte(*e.unknown_type)) return std::nullopt;
            b[event_byte] = static_cast<unsigned char>(*e.unknown_type);
            for (std::size_t i = 0; i < 10; ++i) {
                if (!fits_byte((*e.unknown_data)[i])) return std::nullopt;
                data[i] = static_cast<unsigned char>((*e.unknown_data)[i]);
            }
            break;
    }
    if (!(flags & unknown_event)) b[event_byte] = static_cast<unsigned char>(e.event);
    r.log_and_flags_ |= flags << 24;
    return r;
}

// Reads the layout packed() wrote, so a change to an offset or a flag in one must be made in the
// other. Fields the event does not use stay as a new history_entry has them.
history_entry viewer_record::entry() const {
    const std::uint32_t f = flags();
    if (f & entry_elsewhere) return kept_entry();
    history_entry e;
    e.number = number_;
    e.stamp = stamp();
    const unsigned char* data = bytes_.data() + data_at;
    e.event = event();
    switch (e.event) {
        case history_event::lockout: e.lockout = data[0]; break;
        // The water is read for a successful watering alone; the pod is then read by the case
        // below, which both share.
        case history_event::watered: e.water_ml = word_at(data + 1); [[fallthrough]];
        case history_event::watering_failed: e.pod = data[0]; break;
        case history_event::slave_sensors:
            e.slave = data[0];
            e.light_lux = data[1];
            e.air_temperature_c = unpack_float(data + 2, f & first_float_single);
            e.air_humidity_percent = unpack_float(data + 6, f & second_float_single);
            break;
        case history_event::pod_sensors:
            e.pod = data[0];
            e.soil_temperature_c = unpack_float(data + 1, f & first_float_single);
            e.soil_moisture = word_at(data + 5);
            break;
        case history_event::unknown:
            // Both optionals stay empty, and the event byte is not looked at, since packed()
            // stored no type in it.
            if (f & unknown_without_data) break;
            e.unknown_type = bytes_[event_byte];
            // The optional needs a value before its ten elements can be assigned.
            e.unknown_data.emplace();
            for (std::size_t i = 0; i < 10; ++i) (*e.unknown_data)[i] = data[i];
            break;
    }
    return e;
}

static_assert(sizeof(viewer_record) == 32, "a year of records must stay small");

// The kind goes along with the number, so pod 0 and slave 0 remain different units. Lockouts and
// unknown events belong to no unit and give nullopt.
std::optional<unit_ref> unit_of(const history_entry& e) {
    switch (e.event) {
        case history_event::watered:
        case history_event::watering_failed:
        case history_event::pod_sensors: return unit_ref{unit_ref::pod, e.pod};
        case history_event::slave_sensors: return unit_ref{unit_ref::slave, e.slave};
        case history_event::lockout:
        case history_event::unknown: break;
    }
    return std::nullopt;
}

}  // namespace viewer
