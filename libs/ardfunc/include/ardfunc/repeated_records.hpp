// SPDX-License-Identifier: MIT
// Records that two dumps of one unit share, told apart from new ones, so that
// a history made of many logs counts each record once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ardfunc/history_record.hpp"

namespace ardfunc {

// A unit holds up to 256 records, and two dumps of it taken without an erase
// in between share records: the later log repeats the earlier one's at the
// same places of the unit's history (the same entry numbers, the same
// contents) and goes on with more. So a record that two logs hold at the same
// place is one record: an entry of a later log with the number and contents
// (stamp, event and its fields; not the line) of an entry of an earlier log
// is a repeat of it. Entries that merely look alike inside one log (the same
// minute and values) stay separate, whatever their numbers.
//
// The logs are handed in their order, each entry as it is read: start_log(),
// then earlier_log(entry) for each of its entries, then the next log. Kept
// per record seen: a 64-bit fingerprint of its number and contents and the
// first log that held it, 12 bytes a slot in a table at most three quarters
// full: 12 MB for a year of daily logs of seven units (654,000 records),
// whatever the entries themselves take. Two different records share a fingerprint with a chance
// of about one in 10^8 in such a year; they would be taken for one.
class repeated_records {
public:
    // The entries that follow belong to the next log; the first log is 0.
    void start_log();
    // The first earlier log (its place in the order the logs were started)
    // that held a record at the entry's place with its contents; nothing when
    // none did, and the entry is then a record of its own.
    std::optional<std::size_t> earlier_log(const history_entry& entry);

    // Room made at once for `records` entries in all, which spares the table
    // growing step by step when the count is known.
    void reserve(std::size_t records);
    // The memory the table takes.
    std::size_t table_bytes() const { return slots_.size() * sizeof(slot); }

private:
    // A fingerprint (never 0; 0 marks a free slot) and the first log that held
    // it, side by side: one look at memory for each entry.
    struct slot {
        std::uint32_t print_low, print_high, first_log;
    };
    void rehash(std::size_t capacity);

    std::vector<slot> slots_;
    std::size_t used_ = 0;
    std::uint32_t log_ = UINT32_MAX;  // the log started last; none yet
};

}  // namespace ardfunc
