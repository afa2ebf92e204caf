// SPDX-License-Identifier: MIT
// A file written whole or not at all: staged as a log is, then renamed over the earlier file.
#include "ardfunc/whole_file.hpp"

#include <system_error>

#include "ardfunc/path_text.hpp"
#include "platform.hpp"

namespace ardfunc {

std::optional<std::string> write_whole_file(const std::filesystem::path& path, std::string bytes) {
    try {
        const std::filesystem::path folder = path.parent_path();
        const std::string name = path_text(path.filename());
        platform::staged_file staged(folder, name, std::move(bytes));
        staged.replace_name(name);
        // The caller says it is saved next: the new name must outlast a power cut.
        platform::sync_folder(folder);
    } catch (const std::system_error& e) {
        return path_text(path) + ": " + e.code().message();
    } catch (const std::bad_alloc&) {
        return path_text(path) + ": " + std::make_error_code(std::errc::not_enough_memory).message();
    }
    return std::nullopt;
}

}  // namespace ardfunc
