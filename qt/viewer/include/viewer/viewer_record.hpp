// SPDX-License-Identifier: GPL-3.0-or-later
// One record on show, kept small (a year of daily logs is 654,000 records),
// and the slave or pod it is about.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include "ardfunc/history_log_reader.hpp"

namespace viewer {

// The slave or pod an entry is about, if any.
struct unit_ref {
    enum kind_type { slave, pod } kind = slave;
    int number = 0;
    friend bool operator==(const unit_ref&, const unit_ref&) = default;
    friend auto operator<=>(const unit_ref&, const unit_ref&) = default;
};
std::optional<unit_ref> unit_of(const ardfunc::history_entry& e);
// One record on show: where it stands (x) and its entry, packed into 32
// bytes where its values allow, as nearly all do (a unit's bytes, floats with
// two decimals as the log writes them, or single-precision floats as a unit
// sends them); otherwise it points to an entry kept elsewhere.
class viewer_record {
public:
    viewer_record() = default;
    // A record of an entry kept by the caller (a live watch keeps its
    // readings), which must outlive the record.
    viewer_record(int log, const ardfunc::history_entry* entry, double x);
    // The entry packed into the record; nothing when its values do not pack.
    // Its line in the log is not kept (0).
    static std::optional<viewer_record> packed(int log, const ardfunc::history_entry& entry, double x);

    // Time in ms since the epoch (local time) when every stamp on show reads
    // as a date, otherwise the record's place in the list, counted from 1.
    double x = 0;

    int log() const { return static_cast<int>(log_and_flags_ & log_mask); }  // index into the logs on show
    void set_log(int log);
    ardfunc::history_entry entry() const;
    ardfunc::history_event event() const;
    std::array<int, 5> stamp() const;
    long long number() const;  // as the log numbered its entry
    std::optional<unit_ref> unit() const;  // unit_of(entry())
    bool points_to_entry() const;  // rather than holding it packed

private:
    static constexpr std::uint32_t log_mask = 0x00FF'FFFF;
    // How it is kept, in the top byte of log_and_flags_.
    enum flag : std::uint32_t {
        entry_elsewhere = 1,  // bytes_ hold the entry's address
        unknown_event = 2,    // the event byte is an unknown event's type
        unknown_without_data = 4,
        first_float_single = 8,  // else in hundredths
        second_float_single = 16,
    };
    static constexpr std::size_t event_byte = 5, data_at = 6;
    std::uint32_t flags() const { return log_and_flags_ >> 24; }
    const ardfunc::history_entry& kept_entry() const {
        const ardfunc::history_entry* entry;
        std::memcpy(&entry, bytes_.data(), sizeof entry);
        return *entry;
    }

    std::uint32_t log_and_flags_ = 0;  // the log in the low 24 bits, how it is packed above
    std::int32_t number_ = 0;
    // Packed: the five stamp numbers, the event (or an unknown event's type),
    // ten bytes of its values. Otherwise: the address of the entry.
    std::array<unsigned char, 16> bytes_{};
};

// Asked of every record whenever the history is read, filtered or charted.
inline bool viewer_record::points_to_entry() const { return (flags() & entry_elsewhere) != 0; }

inline ardfunc::history_event viewer_record::event() const {
    if (points_to_entry()) return kept_entry().event;
    return (flags() & unknown_event) != 0 ? ardfunc::history_event::unknown : static_cast<ardfunc::history_event>(bytes_[event_byte]);
}

inline long long viewer_record::number() const { return points_to_entry() ? kept_entry().number : number_; }

inline std::array<int, 5> viewer_record::stamp() const {
    if (points_to_entry()) return kept_entry().stamp;
    return {bytes_[0], bytes_[1], bytes_[2], bytes_[3], bytes_[4]};
}

inline std::optional<unit_ref> viewer_record::unit() const {
    if (points_to_entry()) return unit_of(kept_entry());
    const int number = bytes_[data_at];
    switch (event()) {
        case ardfunc::history_event::watered:
        case ardfunc::history_event::watering_failed:
        case ardfunc::history_event::pod_sensors: return unit_ref{unit_ref::pod, number};
        case ardfunc::history_event::slave_sensors: return unit_ref{unit_ref::slave, number};
        case ardfunc::history_event::lockout:
        case ardfunc::history_event::unknown: break;
    }
    return std::nullopt;
}

}  // namespace viewer
