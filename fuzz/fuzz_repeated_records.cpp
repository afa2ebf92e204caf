// SPDX-License-Identifier: GPL-3.0-or-later
// The rule of repeated records on two or three logs built from the input, out
// of a few entries so that logs share records, begin alike and repeat one
// another often: a record is left out only where its log holds an earlier log
// whole, and then only that log's records; every verdict is what looking at
// the logs entry by entry says.
//
// Input: a byte for the number of logs (2 or 3), then for each log a byte
// that says how it is made (anew; an earlier log whole and more; an earlier
// log's first entries and more; an earlier log with one entry changed), the
// bytes that make it, and its entries' bytes.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ardfunc/repeated_records.hpp"
#include "fuzz_check.hpp"

namespace {

class input {
public:
    input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
    bool done() const { return at_ >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

using log = std::vector<ardfunc::history_entry>;

// One of a few entries, so that logs made apart share some by chance: a day
// 0 (no real moment) among the stamps, a float among the values.
ardfunc::history_entry entry_of(std::uint8_t b) {
    ardfunc::history_entry e;
    e.stamp = {b % 3, 3, 26, 6, (b >> 2) % 2};
    switch ((b >> 3) % 3) {
        case 0:
            e.event = ardfunc::history_event::watered;
            e.pod = (b >> 5) % 2;
            e.water_ml = 150;
            break;
        case 1:
            e.event = ardfunc::history_event::lockout;
            e.lockout = 1;
            break;
        default:
            e.event = ardfunc::history_event::pod_sensors;
            e.pod = 0;
            e.soil_temperature_c = (b >> 5) % 2 == 0 ? 0.0 : -0.0;
            e.soil_moisture = 540;
            break;
    }
    return e;
}

// Entries numbered from `first` as a dump numbers them, or now and then as a
// damaged log may give them.
void add_entries(input& in, log& l, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = in.next();
        ardfunc::history_entry e = entry_of(b);
        e.number = b >= 0xF0 ? b % 4 + 1 : static_cast<long long>(l.size() + 1);
        e.line = l.size() + 1;
        l.push_back(e);
    }
}

// The same number and contents, floats alike bit for bit (-0.0 is written
// otherwise than 0.0), the line aside.
bool alike(const ardfunc::history_entry& a, const ardfunc::history_entry& b) {
    const auto bits = [](const ardfunc::history_entry& e) {
        return std::array{std::bit_cast<std::uint64_t>(e.air_temperature_c), std::bit_cast<std::uint64_t>(e.air_humidity_percent),
                          std::bit_cast<std::uint64_t>(e.soil_temperature_c)};
    };
    ardfunc::history_entry x = a, y = b;
    x.line = y.line = 0;
    x.air_temperature_c = x.air_humidity_percent = x.soil_temperature_c = 0;
    y.air_temperature_c = y.air_humidity_percent = y.soil_temperature_c = 0;
    return x == y && bits(a) == bits(b);
}

// Whether `later` holds `earlier` whole: its first entries are earlier's, in order.
bool holds(const log& later, const log& earlier) {
    if (earlier.empty() || earlier.size() > later.size()) return false;
    return std::equal(earlier.begin(), earlier.end(), later.begin(), alike);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    input in(data, size);
    const std::size_t count = 2 + in.next() % 2;
    std::vector<log> logs;
    for (std::size_t l = 0; l < count; ++l) {
        const std::uint8_t how = in.next();
        log made;
        if (!logs.empty() && how % 4 != 0) {
            const log& earlier = logs[in.next() % logs.size()];
            if (how % 4 == 1) made = earlier;
            if (how % 4 == 2) made.assign(earlier.begin(), earlier.begin() + static_cast<long>(in.next() % (earlier.size() + 1)));
            if (how % 4 == 3) {
                made = earlier;
                const std::uint8_t b = in.next();
                if (!made.empty()) {
                    const long long number = made[b % made.size()].number;
                    made[b % made.size()] = entry_of(in.next());
                    made[b % made.size()].number = number;
                }
            }
        }
        add_entries(in, made, in.next() % 12);
        logs.push_back(std::move(made));
    }

    ardfunc::repeated_records rule;
    for (std::size_t l = 0; l < logs.size(); ++l) {
        const log& later = logs[l];
        rule.start_log();
        std::optional<ardfunc::log_repeats> settled;
        for (const ardfunc::history_entry& e : later) {
            rule.add(e);
            // Once settled, what the rule says no longer changes.
            if (settled) FUZZ_CHECK(rule.settled());
            if (!settled && rule.settled()) settled = rule.verdict();
        }
        const ardfunc::log_repeats v = rule.end_log();
        if (settled) FUZZ_CHECK(settled->earlier_log == v.earlier_log && settled->held == v.held);

        // The longest earlier log this log holds whole, the first of equal ones.
        std::optional<std::size_t> longest;
        std::optional<std::size_t> begins_alike;
        std::size_t begins_alike_logs = 0;
        for (std::size_t e = 0; e < l; ++e) {
            if (holds(later, logs[e])) {
                if (!longest || logs[e].size() > logs[*longest].size()) longest = e;
            } else if (!later.empty() && !logs[e].empty() && alike(later.front(), logs[e].front())) {
                begins_alike = e;
                ++begins_alike_logs;
            }
        }
        FUZZ_CHECK(v.earlier_log == longest);
        FUZZ_CHECK(v.held == (longest ? logs[*longest].size() : 0));
        FUZZ_CHECK(v.begins_alike == begins_alike);
        FUZZ_CHECK(v.begins_alike_logs == begins_alike_logs);

        // A record left out is the earlier log's at its place, and a real moment.
        std::size_t left_out = 0;
        for (std::size_t i = 0; i < later.size(); ++i) {
            if (!v.counts_once(i, later[i])) continue;
            ++left_out;
            FUZZ_CHECK(longest && i < logs[*longest].size() && alike(later[i], logs[*longest][i]));
            FUZZ_CHECK(ardfunc::stamp_is_real_moment(later[i].stamp));
        }
        FUZZ_CHECK(left_out == v.repeated);
        FUZZ_CHECK(v.repeated + v.kept_alike == v.held);
    }
    return 0;
}
