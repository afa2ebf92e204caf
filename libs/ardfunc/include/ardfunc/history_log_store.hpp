// SPDX-License-Identifier: MIT
// Saving a rendered history log under a name that no other log has.
#pragma once

#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "ardfunc/history_file.hpp"

namespace ardfunc {

// The log could not be saved; what() is "NAME: REASON".
class log_write_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Empty when a log can be made in `folder` (empty for the working directory):
// a hidden file is made there and removed at once, the only sure test, as
// rights, a read-only medium or a missing folder each refuse in their own way;
// otherwise the system's reason ("Permission denied"). What every program asks
// before a dump fetches anything.
std::string why_not_writable(const std::filesystem::path& folder);

// "Can't write in FOLDER: REASON", FOLDER as the caller shows it.
std::string cannot_write_in_text(const std::string& folder, const std::string& reason);

// Writes the log whole into `folder` (empty for the working directory) and
// returns its path once the log and its name are on disk. The text is written
// and flushed before it takes a log's name, so no partial log carries one
// (on file systems that can neither link nor rename without replacing, the
// name is created exclusively and removed again if the write fails); a taken
// name is never replaced but gets " (2)", " (3)", ... A failure names the
// file it was for: the first free name, not the base one that an earlier log
// holds. A failure to sync the folder is reported although the complete log
// then exists.
std::filesystem::path save_history_log(const std::filesystem::path& folder, const std::tm& local_time,
                                       const std::vector<history_record>& data);

}  // namespace ardfunc
