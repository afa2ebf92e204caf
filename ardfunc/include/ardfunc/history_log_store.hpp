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

// Writes the log whole into `folder` (empty for the working directory) and
// returns its path. The text goes to a temporary file first and is linked
// under its name only once complete, so no partial log ever carries a log's
// name; a taken name is never replaced but gets " (2)", " (3)", ...
std::filesystem::path save_history_log(const std::filesystem::path& folder, const std::tm& local_time,
                                       const std::vector<history_record>& data);

}  // namespace ardfunc
