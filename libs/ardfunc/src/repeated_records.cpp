// SPDX-License-Identifier: MIT
// Records that two dumps share: each log's fingerprint, and the fingerprints of
// a log's beginnings at the lengths of the earlier logs that begin as it does.
#include "ardfunc/repeated_records.hpp"

#include <algorithm>
#include <bit>

#include "ardfunc/calendar.hpp"

namespace ardfunc {

namespace {

// Two lanes, each word stirred into both by different means, so that a
// sequence that matches another in one lane by chance does not in the other.
void stir(std::uint64_t& low, std::uint64_t& high, std::uint64_t word) {
    low = (low ^ word) * 0x9e3779b97f4a7c15ULL;
    low ^= low >> 29;
    high = std::rotl((high + word) * 0xc2b2ae3d27d4eb4fULL, 27);
}

std::uint64_t finish(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

std::uint64_t byte_at(int value, int shift) { return static_cast<std::uint64_t>(value & 0xFF) << shift; }
std::uint64_t word_at(int value, int shift) { return static_cast<std::uint64_t>(value & 0xFFFF) << shift; }
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The entry's number and contents: every field of its event, never its line.
// The event is among the first words, so the words that follow it are told
// apart from another event's.
void stir_entry(std::uint64_t& low, std::uint64_t& high, const history_entry& e) {
    const auto add = [&](std::uint64_t word) { stir(low, high, word); };
    add(static_cast<std::uint64_t>(e.number));
    std::uint64_t stamp_and_event = static_cast<std::uint64_t>(e.event) << 40;
    for (std::size_t i = 0; i < e.stamp.size(); ++i) stamp_and_event |= byte_at(e.stamp[i], static_cast<int>(8 * i));
    switch (e.event) {
        case history_event::lockout: add(stamp_and_event | byte_at(e.lockout, 48)); break;
        case history_event::watered: add(stamp_and_event | byte_at(e.pod, 48)); add(word_at(e.water_ml, 0)); break;
        case history_event::watering_failed: add(stamp_and_event | byte_at(e.pod, 48)); break;
        case history_event::slave_sensors:
            add(stamp_and_event | byte_at(e.slave, 48) | byte_at(e.light_lux, 56));
            add(bits(e.air_temperature_c));
            add(bits(e.air_humidity_percent));
            break;
        case history_event::pod_sensors:
            add(stamp_and_event | byte_at(e.pod, 48));
            add(word_at(e.soil_moisture, 0));
            add(bits(e.soil_temperature_c));
            break;
        case history_event::unknown: {
            // Older logs wrote neither type nor data: such an entry is another
            // than one that has them.
            if (!e.unknown_type || !e.unknown_data) {
                add(stamp_and_event);
                break;
            }
            add(stamp_and_event | std::uint64_t{1} << 48 | byte_at(*e.unknown_type, 56));
            std::uint64_t low_data = 0, high_data = 0;
            for (std::size_t i = 0; i < 8; ++i) low_data |= byte_at((*e.unknown_data)[i], static_cast<int>(8 * i));
            for (std::size_t i = 8; i < 10; ++i) high_data |= byte_at((*e.unknown_data)[i], static_cast<int>(8 * (i - 8)));
            add(low_data);
            add(high_data);
            break;
        }
    }
}

}  // namespace

bool stamp_is_real_moment(const std::array<int, 5>& stamp) { return stamp_as_date(stamp).has_value(); }

bool log_repeats::counts_once(std::size_t index, const std::array<int, 5>& stamp) const {
    return index < held && stamp_is_real_moment(stamp);
}

void repeated_records::start_log() {
    if (open_) end_log();
    open_ = true;
    ++log_;
    state_low_ = 0x243f6a8885a308d3ULL;
    state_high_ = 0x13198a2e03707344ULL;
    position_ = 0;
    real_moments_ = 0;
    candidates_.clear();
    next_candidate_ = 0;
    longest_candidate_ = 0;
    held_.reset();
    held_real_moments_ = 0;
}

void repeated_records::add(const history_entry& entry) {
    stir_entry(state_low_, state_high_, entry);
    ++position_;
    if (stamp_is_real_moment(entry.stamp)) ++real_moments_;
    if (position_ == 1) {
        first_entry_ = {finish(state_low_ ^ 1), finish(state_high_ + 1)};
        const auto found = by_first_entry_.find(first_entry_);
        if (found == by_first_entry_.end()) return;
        for (const std::uint32_t log : found->second) candidates_.push_back({logs_[log].length, log, false});
        std::stable_sort(candidates_.begin(), candidates_.end(),
                         [](const candidate& a, const candidate& b) { return a.length < b.length; });
        longest_candidate_ = candidates_.back().length;
    }
    if (next_candidate_ == candidates_.size() || candidates_[next_candidate_].length != position_) return;
    // The earlier logs of this length that this one holds whole so far.
    const key so_far{finish(state_low_ ^ position_), finish(state_high_ + position_)};
    for (; next_candidate_ < candidates_.size() && candidates_[next_candidate_].length == position_; ++next_candidate_) {
        candidate& c = candidates_[next_candidate_];
        if (logs_[c.log].whole != so_far) continue;
        c.held = true;
        // The first of equal logs: those after it repeated it.
        if (!held_ || held_->length < c.length) {
            held_ = c;
            held_real_moments_ = real_moments_;
        }
    }
}

log_repeats repeated_records::verdict() const {
    log_repeats v;
    if (held_) {
        v.earlier_log = held_->log;
        v.held = held_->length;
        v.repeated = held_real_moments_;
        v.kept_alike = held_->length - held_real_moments_;
    }
    for (const candidate& c : candidates_) {
        if (c.held) continue;
        ++v.begins_alike_logs;
        if (!v.begins_alike || *v.begins_alike < c.log) v.begins_alike = c.log;
    }
    return v;
}

log_repeats repeated_records::end_log() {
    if (!open_) return {};
    open_ = false;
    log_repeats v = verdict();
    const key whole{finish(state_low_ ^ position_), finish(state_high_ + position_)};
    logs_.push_back({whole, position_});
    if (position_ != 0) by_first_entry_[first_entry_].push_back(log_);
    return v;
}

std::size_t repeated_records::table_bytes() const {
    std::size_t bytes = logs_.capacity() * sizeof(log_seen) + candidates_.capacity() * sizeof(candidate);
    bytes += by_first_entry_.bucket_count() * sizeof(void*);
    for (const auto& [first, logs] : by_first_entry_) {
        bytes += sizeof(first) + sizeof(logs) + 2 * sizeof(void*) + logs.capacity() * sizeof(std::uint32_t);
    }
    return bytes;
}

}  // namespace ardfunc
