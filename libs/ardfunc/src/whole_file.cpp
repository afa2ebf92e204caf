// SPDX-License-Identifier: MIT
// A file written whole or not at all: staged as a log is, then renamed over the earlier file.
#include "ardfunc/whole_file.hpp"

#include <system_error>

#include "platform.hpp"

namespace ardfunc {

namespace {

// Paths travel as UTF-8 where a system converts them.
std::string utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

}  // namespace

std::optional<std::string> write_whole_file(const std::filesystem::path& path, std::string bytes) {
    try {
        const std::filesystem::path folder = path.parent_path();
        const std::string name = utf8(path.filename());
        platform::staged_file staged(folder, name, std::move(bytes));
        staged.replace_name(name);
        // The caller says it is saved next: the new name must outlast a power cut.
        platform::sync_folder(folder);
    } catch (const std::system_error& e) {
        return utf8(path) + ": " + e.code().message();
    } catch (const std::bad_alloc&) {
        return utf8(path) + ": " + std::make_error_code(std::errc::not_enough_memory).message();
    }
    return std::nullopt;
}

}  // namespace ardfunc
