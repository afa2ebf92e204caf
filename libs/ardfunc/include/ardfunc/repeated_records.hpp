// SPDX-License-Identifier: MIT
// Records that two dumps of one unit share, told apart from new ones, so that
// a history made of many logs counts each record once, and never takes two
// units' records for one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "ardfunc/history_record.hpp"

namespace ardfunc {

// What one log repeats of the logs before it.
struct log_repeats {
    // The earlier log that this log holds whole: the longest such log, the
    // first of equal ones; nothing when it holds none.
    std::optional<std::size_t> earlier_log;
    // This log's first `held` entries are that log's, at the same places.
    std::size_t held = 0;
    // Of those, the ones counted once (their stamp is a real moment) and those
    // kept all the same (their stamp is no real moment: alike by chance as
    // likely as repeated).
    std::size_t repeated = 0;
    std::size_t kept_alike = 0;
    // An earlier log that begins with this log's first entry but that this log
    // does not hold whole (the latest such), and how many did: their records
    // and this log's are all kept, though some may be one unit's.
    std::optional<std::size_t> begins_alike;
    std::size_t begins_alike_logs = 0;

    // Whether this log's entry `index` (from 0, as read) is a record of the
    // earlier log, shown there and so left out here.
    bool counts_once(std::size_t index, const history_entry& entry) const { return counts_once(index, entry.stamp); }
    bool counts_once(std::size_t index, const std::array<int, 5>& stamp) const;
};

// Whether a stamp is a moment a clock can show (day-month-year hour:minute):
// not an unset clock's 0-0-0 0:00, a day 0, a month 13 ...
bool stamp_is_real_moment(const std::array<int, 5>& stamp);

// The rule. Nothing in a log names its unit, and one folder holds every
// unit's dumps, so records are counted once only on evidence that two logs
// are dumps of one unit: a unit's history only grows between erases, so a
// later dump holds an earlier dump whole, at the same places (its entries 1
// to n alike, number and contents, in order). Then the later log's first n
// entries are the earlier log's records, except those whose stamp is no real
// moment, which are kept. Logs that share a record or a few by chance, that
// begin alike and part, or of which the later is the shorter are all kept
// whole. The one case the rule cannot tell: two units whose whole histories
// so far are alike.
//
// The logs are handed in their order, each entry as it is read: start_log(),
// add(entry) for each of its entries, end_log(). Kept for each log: its length
// and two 128-bit fingerprints (of its first entry and of all of it), so
// memory grows with the logs, not their records; and the current log's
// fingerprint at the lengths of the earlier logs that begin as it does. Two
// different logs share a fingerprint with a chance far below one in 10^30.
class repeated_records {
public:
    // The entries that follow belong to the next log; the first log is 0. A
    // log still open is ended first.
    void start_log();
    // The next entry of the log started last.
    void add(const history_entry& entry);
    // Whether the verdict on the log started last is known already: every
    // earlier log that begins as it does is shorter than the entries added.
    // Entries added from then on are never repeats.
    bool settled() const { return position_ > longest_candidate_; }
    // The verdict on the entries added so far (final once settled()).
    log_repeats verdict() const;
    // The log started last is complete: its verdict.
    log_repeats end_log();

    // The memory the rule keeps for the logs ended so far.
    std::size_t table_bytes() const;

    struct key {
        std::uint64_t low = 0, high = 0;
        friend bool operator==(const key&, const key&) = default;
    };

private:
    struct key_hash {
        std::size_t operator()(const key& k) const { return static_cast<std::size_t>(k.low ^ (k.high >> 7)); }
    };
    struct log_seen {
        key whole;
        std::size_t length = 0;
    };
    struct candidate {
        std::size_t length = 0;
        std::uint32_t log = 0;
        bool held = false;
    };

    std::vector<log_seen> logs_;  // the logs ended, in order
    // The logs that begin with an entry (its fingerprint), in order.
    std::unordered_map<key, std::vector<std::uint32_t>, key_hash> by_first_entry_;

    // The log being read.
    std::uint32_t log_ = UINT32_MAX;  // none yet
    bool open_ = false;  // entries go to it
    std::uint64_t state_low_ = 0, state_high_ = 0;  // the fingerprint of its entries so far, before finishing
    key first_entry_;
    std::size_t position_ = 0;  // entries added
    std::size_t real_moments_ = 0;  // of them, those whose stamp is a real moment
    std::vector<candidate> candidates_;  // earlier logs that begin as it does, shortest first
    std::size_t next_candidate_ = 0;  // the first whose length is not reached yet
    std::size_t longest_candidate_ = 0;
    // The longest candidate held whole so far, and the real moments among its entries.
    std::optional<candidate> held_;
    std::size_t held_real_moments_ = 0;
};

}  // namespace ardfunc
