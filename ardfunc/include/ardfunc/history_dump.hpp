// Copying a unit's whole history into a new log file.
#pragma once

#include <filesystem>
#include <optional>

#include "ardfunc/ser_com.hpp"

namespace ardfunc {

// The slave form speaks 3-byte frames, the master form 7-byte ones. Returns 0
// when the log was written into the working directory, 1 when the dump failed.
int dump_history(ser_com& ser_com, bool slave = false);

// The same into `folder`; the written log's path, or nothing on failure.
std::optional<std::filesystem::path> dump_history_into(ser_com& ser_com, bool slave,
                                                       const std::filesystem::path& folder);

}  // namespace ardfunc
