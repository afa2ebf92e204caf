// SPDX-License-Identifier: GPL-3.0-or-later
// The history on show built from the logs read: their records packed one
// after another, in the order the logs follow one another, a record two logs
// share shown once, the gaps found; a log let go when memory runs short.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ardfunc/history_log_reader.hpp"
#include "viewer/history_on_show.hpp"
#include "viewer/history_texts.hpp"
#include "viewer/reading_gaps.hpp"
#include "viewer/viewer_record.hpp"

namespace viewer {

// Orders the logs as shown (see log_order_before), packs their entries into
// records (the logs keep none) and finds the gaps; a log that could not be
// read and has no entry is left out.
history_on_show arrange_logs(std::vector<ardfunc::loaded_log> logs, repeats_shown repeated = repeats_shown::once);

// Packs entries into records one after another, as logs are read, on any
// thread; the x of a record is its stamp's time while every stamp so far is a date.
class record_builder {
public:
    record_builder();
    ~record_builder();
    record_builder(record_builder&&) noexcept;
    record_builder& operator=(record_builder&&) noexcept;

    void add(int log, const ardfunc::history_entry& e);
    // Forgets the records from `count` on: a log that could not be read whole.
    void keep_first(std::size_t count);

    std::vector<viewer_record> records;
    std::vector<std::unique_ptr<const ardfunc::history_entry>> unpacked;
    bool dated = true;  // every stamp so far is a date

private:
    class local_clock;
    std::unique_ptr<local_clock> clock_;
};

// The history on show of logs read by builders, each holding the records of
// a run of the logs, in order (their log() indices into `logs`). Unless every
// log's records are to be shown as they stand, a record of a log that holds
// an earlier log whole is left out where it is that log's, by the library's
// rule (ardfunc::repeated_records), and counted in `merged`; what the rule
// kept in doubt is in `doubts`. Logs not kept (they have no records) are left
// out; records of a non-date stamp x their place unless every stamp is a
// date; gaps are found. The builders' records are let go of one builder at a
// time, as they are taken over.
history_on_show history_of(std::vector<ardfunc::loaded_log> logs, const std::vector<bool>& kept,
                           std::vector<record_builder> built, repeats_shown repeated = repeats_shown::once);

// The log of the most records, and the history without it (a log too large
// to show goes, so that the others can be). Every other log's records stay
// whole: those it had left out as the dropped log's come back, and the rule
// is applied again over the logs that stay.
int largest_log(const history_on_show& shown);
void drop_log(history_on_show& shown, int log);

// The order logs follow one another: those named as a dump names them
// ("histoy log DD-MM-YYYY HH-MM.txt") by the time in their names, dumps of
// one minute as they were written (the first, then "... (2).txt", "(3)" ...
// "(10)"), then the others by file name.
bool log_order_before(const std::filesystem::path& a, const std::filesystem::path& b);
// The same order, worked out once a log for sorting many.
struct log_order {
    long long dump_time;  // YYYYMMDDHHMM; -1 for a name of another form
    long long copy;       // N of "... (N).txt", else 1
    std::string name;
    std::filesystem::path path;
};
log_order log_order_of(const std::filesystem::path& path);
bool operator<(const log_order& a, const log_order& b);

}  // namespace viewer
