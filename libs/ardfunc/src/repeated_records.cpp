// SPDX-License-Identifier: MIT
// Records that two dumps share: a table of fingerprints of each record's place and contents.
#include "ardfunc/repeated_records.hpp"

#include <bit>

namespace ardfunc {

namespace {

// A 64-bit mix in which every input bit moves every output bit.
std::uint64_t mixed(std::uint64_t x) {
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93ULL;
    x ^= x >> 32;
    x *= 0xd6e8feb86659fd93ULL;
    x ^= x >> 32;
    return x;
}

class fingerprint {
public:
    void add(std::uint64_t word) { value_ = mixed(value_ ^ (word + 0x9e3779b97f4a7c15ULL)); }
    void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
    // Never 0, which marks an empty slot.
    std::uint64_t value() const { return value_ != 0 ? value_ : 1; }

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

}  // namespace

void repeated_records::start_log() { ++log_; }

std::optional<std::size_t> repeated_records::earlier_log(const history_entry& entry) {
    if (4 * (used_ + 1) > 3 * fingerprints_.size()) grow();
    const std::uint64_t print = fingerprint_of(entry);
    const std::size_t mask = fingerprints_.size() - 1;
    for (std::size_t at = print & mask;; at = (at + 1) & mask) {
        if (fingerprints_[at] == 0) {
            fingerprints_[at] = print;
            first_logs_[at] = log_;
            ++used_;
            return std::nullopt;
        }
        if (fingerprints_[at] == print) {
            if (first_logs_[at] == log_) return std::nullopt;  // alike inside one log
            return first_logs_[at];
        }
    }
}

void repeated_records::grow() {
    std::vector<std::uint64_t> prints(fingerprints_.empty() ? first_capacity : 2 * fingerprints_.size(), 0);
    std::vector<std::uint32_t> logs(prints.size());
    const std::size_t mask = prints.size() - 1;
    for (std::size_t i = 0; i < fingerprints_.size(); ++i) {
        if (fingerprints_[i] == 0) continue;
        std::size_t at = fingerprints_[i] & mask;
        while (prints[at] != 0) at = (at + 1) & mask;
        prints[at] = fingerprints_[i];
        logs[at] = first_logs_[i];
    }
    fingerprints_ = std::move(prints);
    first_logs_ = std::move(logs);
}

}  // namespace ardfunc
