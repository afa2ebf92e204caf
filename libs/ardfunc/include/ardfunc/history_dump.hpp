// SPDX-License-Identifier: MIT
// Copying a unit's whole history into a new log file: fetching the records,
// then saving them, and the two as one dump.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ardfunc/history_record.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/reply.hpp"
#include "ardfunc/ser_com.hpp"

namespace ardfunc {

// Records fetched so far out of the total; called from the thread the fetch
// runs on, after the position and after each record.
using dump_progress = std::function<void(int fetched, int total)>;

enum class fetch_result {
    fetched,        // every record arrived
    no_reply,       // no usable reply to a request
    wrong_message,  // a reply that is not the position or record asked for
};

struct fetch_outcome {
    fetch_result result = fetch_result::no_reply;
    // The last reply read: on failure the one that ended the fetch, whose
    // reader warning comes before the dump's own box.
    reply_outcome last_reply;
    protocol::unit_form form = protocol::unit_form::master;  // whose frames were used
    int position = -1;                    // the history position the unit answered; -1 before one came
    int total = 0;                        // records the position announced
    std::vector<history_record> records;  // in order; all of them only when fetched

    bool fetched() const { return result == fetch_result::fetched; }
};

// Asks for the position where the history ends, then for each record, in the
// unit's form: 3-byte frames for a slave, 7-byte ones for the master. A failed
// request ends the fetch. A position at or below the first record's (below 4
// on a slave, below 44 on the master, 0 included) is a count of zero or less:
// nothing to fetch, an empty history. A count above max_records cannot be
// asked for (the record number is one byte) and is a wrong message.
// A slave asked in the master's form answers its own position (4 + 16 × N,
// never a master's 44 + 16 × N): a wrong message, and the rest of the 7-byte
// request, which the slave keeps as the start of its next request, is
// completed with zero bytes (no command has code 0) one at a time until it
// answers, and that answer is dropped, so that the next request finds the
// slave as it should. Throws what the port throws.
fetch_outcome fetch_history(ser_com& port, protocol::unit_form form, const dump_progress& progress = {});

struct saved_log {
    std::filesystem::path path;  // the written log, when saved
    std::string write_error;     // "NAME: REASON", when not

    bool saved() const { return write_error.empty(); }
};

// Writes `records` whole as a new log into `folder` (empty for the working
// directory), named after the local time now (see save_history_log). A log
// that cannot be written is an outcome, not an exception.
saved_log save_history(const std::vector<history_record>& records, const std::filesystem::path& folder);

enum class dump_result {
    dumped,           // every record arrived and the log is written
    no_reply,         // no usable reply to a request
    wrong_message,    // a reply that is not the position or record asked for
    log_not_written,  // the records arrived, the log could not be saved
};

struct dump_outcome {
    dump_result result = dump_result::no_reply;
    // The last reply read: on failure the one that ended the dump, whose
    // reader warning comes before the dump's own box.
    reply_outcome last_reply;
    protocol::unit_form form = protocol::unit_form::master;  // whose frames were used
    int position = -1;                    // the history position the unit answered; -1 before one came
    int total = 0;                        // records the position announced
    std::vector<history_record> records;  // fetched, in order
    std::filesystem::path log;            // the written log, when dumped
    std::string write_error;              // "NAME: REASON", when log_not_written

    bool dumped() const { return result == dump_result::dumped; }
};

// fetch_history, then save_history into `folder` once every record arrived;
// a failed fetch writes no log. Throws what the port throws, before any log
// is written.
dump_outcome dump_history_into(ser_com& port, protocol::unit_form form, const std::filesystem::path& folder,
                               const dump_progress& progress = {});

// The records a history position announces in `form` (below zero: none).
long long records_at_position(protocol::unit_form form, int position);
// A position that only a slave answers (4 + 16 × N), whatever form asked.
bool is_slave_position(int position);
// Why a dump ended with "Wrong massage.", where the position says it: a unit
// that reports more records than a dump can fetch, or a slave asked in the
// master's form. `position` and `total` as the outcomes hold them.
enum class wrong_position { none, too_many_records, slave_asked_as_master };
wrong_position wrong_position_of(protocol::unit_form form, int position);

// The same into the working directory, in the slave form for `slave`, the
// master form otherwise.
dump_outcome dump_history(ser_com& ser_com, bool slave = false);

}  // namespace ardfunc
