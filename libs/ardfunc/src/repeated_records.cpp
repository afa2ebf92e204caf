// SPDX-License-Identifier: MIT
// Records that two dumps share: a table of fingerprints of each record's place and contents.
#include "ardfunc/repeated_records.hpp"

#include <bit>

namespace ardfunc {

namespace {

// Each word stirred in with one multiplication, the whole mixed once at the
// end, so that every input bit moves every output bit.
class fingerprint {
public:
    void add(std::uint64_t word) {
        value_ = (value_ ^ word) * 0x9e3779b97f4a7c15ULL;
        value_ ^= value_ >> 29;
    }
    void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
    // Never 0, which marks a free slot.
    std::uint64_t value() const {
        std::uint64_t x = value_;
        x ^= x >> 32;
        x *= 0xd6e8feb86659fd93ULL;
        x ^= x >> 32;
        x *= 0xd6e8feb86659fd93ULL;
        x ^= x >> 32;
        return x != 0 ? x : 1;
    }

private:
    std::uint64_t value_ = 0x243f6a8885a308d3ULL;
};

std::uint64_t byte_at(int value, int shift) { return static_cast<std::uint64_t>(value & 0xFF) << shift; }
std::uint64_t word_at(int value, int shift) { return static_cast<std::uint64_t>(value & 0xFFFF) << shift; }

// The entry's number and contents: every field of its event, never its line.
std::uint64_t fingerprint_of(const history_entry& e) {
    fingerprint f;
    f.add(static_cast<std::uint64_t>(e.number));
    std::uint64_t stamp_and_event = static_cast<std::uint64_t>(e.event) << 40;
    for (std::size_t i = 0; i < e.stamp.size(); ++i) stamp_and_event |= byte_at(e.stamp[i], static_cast<int>(8 * i));
    f.add(stamp_and_event);
    switch (e.event) {
        case history_event::lockout: f.add(byte_at(e.lockout, 0)); break;
        case history_event::watered: f.add(byte_at(e.pod, 0) | word_at(e.water_ml, 8)); break;
        case history_event::watering_failed: f.add(byte_at(e.pod, 0)); break;
        case history_event::slave_sensors:
            f.add(byte_at(e.slave, 0) | byte_at(e.light_lux, 8));
            f.add(e.air_temperature_c);
            f.add(e.air_humidity_percent);
            break;
        case history_event::pod_sensors:
            f.add(byte_at(e.pod, 0) | word_at(e.soil_moisture, 8));
            f.add(e.soil_temperature_c);
            break;
        case history_event::unknown: {
            // Older logs wrote neither type nor data: such an entry is another
            // than one that has them.
            std::uint64_t type = e.unknown_type ? 0x100 | byte_at(*e.unknown_type, 0) : 0;
            f.add(type);
            if (e.unknown_data) {
                std::uint64_t low = 0, high = 0;
                for (std::size_t i = 0; i < 8; ++i) low |= byte_at((*e.unknown_data)[i], static_cast<int>(8 * i));
                for (std::size_t i = 8; i < 10; ++i) high |= byte_at((*e.unknown_data)[i], static_cast<int>(8 * (i - 8)));
                f.add(low);
                f.add(high);
            }
            break;
        }
    }
    return f.value();
}

constexpr std::size_t first_capacity = 1024;

// The capacity, a power of two, that holds `records` at most three quarters full.
std::size_t capacity_for(std::size_t records) {
    std::size_t capacity = first_capacity;
    while (3 * capacity < 4 * records) capacity *= 2;
    return capacity;
}

}  // namespace

void repeated_records::start_log() { ++log_; }

void repeated_records::reserve(std::size_t records) {
    if (capacity_for(records) > slots_.size()) rehash(capacity_for(records));
}

std::optional<std::size_t> repeated_records::earlier_log(const history_entry& entry) {
    if (4 * (used_ + 1) > 3 * slots_.size()) rehash(capacity_for(used_ + 1));
    const std::uint64_t print = fingerprint_of(entry);
    const auto low = static_cast<std::uint32_t>(print), high = static_cast<std::uint32_t>(print >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t at = print & mask;; at = (at + 1) & mask) {
        slot& s = slots_[at];
        if (s.print_low == 0 && s.print_high == 0) {
            s = {low, high, log_};
            ++used_;
            return std::nullopt;
        }
        if (s.print_low == low && s.print_high == high) {
            if (s.first_log == log_) return std::nullopt;  // alike inside one log
            return s.first_log;
        }
    }
}

void repeated_records::rehash(std::size_t capacity) {
    std::vector<slot> slots(capacity, slot{0, 0, 0});
    const std::size_t mask = capacity - 1;
    for (const slot& s : slots_) {
        if (s.print_low == 0 && s.print_high == 0) continue;
        std::size_t at = ((std::uint64_t{s.print_high} << 32) | s.print_low) & mask;
        while (slots[at].print_low != 0 || slots[at].print_high != 0) at = (at + 1) & mask;
        slots[at] = s;
    }
    slots_ = std::move(slots);
}

}  // namespace ardfunc
