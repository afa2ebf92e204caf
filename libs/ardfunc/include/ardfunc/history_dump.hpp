// Copying a unit's whole history into a new log file.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ardfunc/history_file.hpp"
#include "ardfunc/reply.hpp"
#include "ardfunc/ser_com.hpp"

namespace ardfunc {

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
    int total = 0;                        // records the position announced
    std::vector<history_record> records;  // fetched, in order
    std::filesystem::path log;            // the written log, when dumped
    std::string write_error;              // "NAME: REASON", when log_not_written

    bool dumped() const { return result == dump_result::dumped; }
};

// Records fetched so far out of the total; called from the thread the dump
// runs on, after the position and after each record.
using dump_progress = std::function<void(int fetched, int total)>;

// The slave form speaks 3-byte frames, the master form 7-byte ones; the log
// goes into the working directory. Throws what the port throws, before any
// log is written.
dump_outcome dump_history(ser_com& ser_com, bool slave = false);

// The same into `folder` (empty for the working directory).
dump_outcome dump_history_into(ser_com& ser_com, bool slave, const std::filesystem::path& folder,
                               const dump_progress& progress = {});

}  // namespace ardfunc
