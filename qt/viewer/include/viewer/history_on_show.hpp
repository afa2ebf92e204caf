// SPDX-License-Identifier: GPL-3.0-or-later
// The history on show: the logs, their records in the order shown, the
// readings missed and the gaps, the records two logs shared; and the filter.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "ardfunc/history_log_reader.hpp"
#include "viewer/viewer_record.hpp"

namespace viewer {

// A reading that was asked for and did not come, or the middle of a gap in
// a unit's readings: its unit's lines break there.
struct missing_reading {
    double x = 0;  // as a record's
    unit_ref unit;  // as logged, from 0
};

// Where a unit's readings stop for much longer than their usual spacing:
// between two of its records (indices into the records), both read.
struct reading_gap {
    unit_ref unit;
    int before = 0, after = 0;
    friend bool operator==(const reading_gap&, const reading_gap&) = default;
};

// Records of a log that an earlier log held already (two dumps of a unit
// taken without an erase between): shown once, as the earlier log's.
struct merged_repeats {
    int log = 0, earlier_log = 0;  // indices into the logs on show
    long long records = 0;
    friend bool operator==(const merged_repeats&, const merged_repeats&) = default;
};

// What the rule of repeated records found of one log on show: the earlier log
// it holds whole (its first `held` entries are that log's), if any.
struct log_repeat {
    int earlier_log = -1;  // index into the logs on show; -1: none
    std::size_t held = 0;
    friend bool operator==(const log_repeat&, const log_repeat&) = default;
};

// Records alike another log's that the rule kept all the same, for want of
// evidence that they are one unit's: a log that begins as an earlier one
// does but does not hold it whole (all its records kept), or records alike
// an earlier log's at their places whose stamps are no real moment.
struct kept_in_doubt {
    enum kind_type { begins_alike, no_real_moment } kind = begins_alike;
    int log = 0, earlier_log = 0;  // indices into the logs on show
    long long records = 0;  // no_real_moment: how many
    friend bool operator==(const kept_in_doubt&, const kept_in_doubt&) = default;
};

// Whether a record two dumps share is shown once (the rule of repeated
// records) or in every log that holds it, as it stands there.
enum class repeats_shown { once, in_every_log };

struct record_filter {
    std::optional<ardfunc::history_event> event;
    std::optional<unit_ref> unit;
    bool accepts(const viewer_record& r) const { return (!event || r.event() == *event) && (!unit || r.unit() == unit); }
};

struct history_on_show {
    // In the order shown. The logs the viewer reads keep their entries in
    // `records` only; a caller that keeps its own (the watch) may keep them here.
    std::vector<ardfunc::loaded_log> logs;
    std::vector<viewer_record> records;
    bool dated = false;  // x is time
    std::vector<missing_reading> missing;
    std::vector<reading_gap> gaps;  // in the order of their units, then of time
    std::vector<merged_repeats> merged;  // in the order of the later logs
    std::vector<kept_in_doubt> doubts;   // in the order of the later logs
    repeats_shown repeated = repeats_shown::once;
    // For each log, what the rule found; empty when it was not applied.
    std::vector<log_repeat> repeats;
    // The entries of records that do not pack.
    std::vector<std::unique_ptr<const ardfunc::history_entry>> unpacked;
};

}  // namespace viewer
