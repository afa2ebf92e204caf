// SPDX-License-Identifier: GPL-3.0-or-later
// Reading logs, and folders of logs, into the history on show: on a few
// threads at once, cancellable within a log, and nothing thrown.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "viewer/history_records.hpp"

namespace viewer {

// How one log is read: each entry handed to `visit` as it is read, until
// visit returns false. The library's reader; tests put slow or failing ones here.
using log_reader = std::function<ardfunc::log_file_reading(const std::filesystem::path&,
                                                           const std::function<bool(const ardfunc::history_entry&)>&)>;

// Whether a file is named as a dump names its log: "histoy log *.txt".
bool named_as_dump(const std::filesystem::path& file);

// Whether the first line of the file that is not blank reads as an entry of
// a log (ardfunc::begins_as_history_log: a FIFO is never waited on).
bool reads_as_log(const std::filesystem::path& file);

// The logs in a folder (not in its subfolders): those named as dumps
// (whatever they are: the reading names one that is no regular file), and
// the other regular files that read as logs.
struct folder_logs {
    std::vector<std::filesystem::path> dumps;
    std::vector<std::filesystem::path> others;
    std::string error;  // "FOLDER: REASON" when it could not be listed
};
folder_logs logs_in_folder(const std::filesystem::path& folder);

struct history_reading {
    history_on_show shown;
    std::vector<std::string> failures;            // "PATH: REASON" for each log or folder not read
    std::vector<std::filesystem::path> opened;    // the sources that gave a log, as named
    std::vector<std::filesystem::path> offered;   // other files of the folders opened that read as logs
};

// What the window hears of a reading, and how it stops one.
struct reading_control {
    std::atomic<bool> cancelled{false};
    // Logs read out of all, whenever a log is read and every so many
    // records; called on the reading's threads.
    std::function<void(int done, int total)> progress;
    std::atomic<long long> records{0};  // read so far
};

// The text of a failure to read `path` because memory ran out.
std::string too_large_text(const std::filesystem::path& path);

// Reads the logs named and those in the folders named. A folder gives its
// dumps; its other files that read as logs are offered instead, or read when
// it holds no dump. A log named twice is read once. Nothing when cancelled,
// which ends the reading within the log being read. Throws nothing: a log
// that cannot be read, or does not fit into memory, is named among the
// failures. Records two dumps share are shown as `repeated` says (history_of).
std::optional<history_reading> read_history(const std::vector<std::filesystem::path>& sources, const log_reader& read,
                                            reading_control& control, repeats_shown repeated = repeats_shown::once);

}  // namespace viewer
