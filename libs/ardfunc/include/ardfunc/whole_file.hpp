// SPDX-License-Identifier: MIT
// Writing a file whole or not at all, for exports and saved texts that replace an earlier file of their name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ardfunc {

// Writes `bytes` into a temporary file in the folder of `path`, checking every
// write and the flush to disk, then renames it to `path`, replacing a file of
// that name (which the user has agreed to). Returns nothing once the whole
// file is on disk under its name; otherwise why not, as "NAME: REASON" with
// NAME the path as given, and an earlier file of that name is left as it was.
// Never throws.
std::optional<std::string> write_whole_file(const std::filesystem::path& path, std::string bytes);

}  // namespace ardfunc
