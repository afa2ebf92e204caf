// SPDX-License-Identifier: MIT
// A path as text and back, in UTF-8 on every system, so that a name reads
// the same in a CSV, a message or a log on Windows as on Linux.
#pragma once

#include <filesystem>
#include <string>

namespace ardfunc {

// On POSIX the path's own bytes; on Windows its UTF-16 name as UTF-8, never
// through the ANSI code page that path::string() would use.
inline std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// The inverse: a name given as UTF-8 (as Windows' command line reaches us), or
// as bytes on POSIX, taken as they are.
inline std::filesystem::path path_of_text(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace ardfunc
