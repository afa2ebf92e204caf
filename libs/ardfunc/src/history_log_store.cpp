// SPDX-License-Identifier: MIT
// Saving a rendered history log under the first free name, never replacing another log.
#include "ardfunc/history_log_store.hpp"

#include <sstream>
#include <filesystem>
#include <system_error>

#include "ardfunc/path_text.hpp"
#include "platform.hpp"

namespace ardfunc {

std::filesystem::path save_history_log(const std::filesystem::path& folder, const std::tm& local_time,
                                       const std::vector<history_record>& data) {
    std::ostringstream text(std::ios::binary);
    wirte_history_file(text, data);

    const std::string stem = history_log_stem(local_time);
    int copy = 1;
    const auto name_of = [&stem](int n) { return n == 1 ? stem + ".txt" : stem + " (" + std::to_string(n) + ").txt"; };
    // The name it will most likely take, so that a failure before the naming
    // (a full disk) names that file, not an earlier log's.
    std::error_code ignored;
    while (std::filesystem::exists(folder / path_of_text(name_of(copy)), ignored)) ++copy;
    std::string name = name_of(copy);
    try {
        platform::staged_file staged(folder, name, text.str());
        // Taken meanwhile: the next free name, never replacing.
        while (!staged.take_name(name)) name = name_of(++copy);
        // The caller shows "Success" next, and people erase the unit's history
        // right after: the new name must outlast a power cut.
        platform::sync_folder(folder);
    } catch (const std::system_error& e) {
        throw log_write_error(name + ": " + e.code().message());
    }
    return folder / path_of_text(name);
}

std::string why_not_writable(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    const std::filesystem::file_status status = std::filesystem::status(where, error);
    if (!std::filesystem::is_directory(status)) {
        const auto why = std::filesystem::exists(status) ? std::errc::not_a_directory : std::errc::no_such_file_or_directory;
        return std::make_error_code(why).message();
    }
    try {
        // Staged and never named: gone again when it goes out of scope.
        const platform::staged_file probe(folder, ".write-test", std::string());
    } catch (const std::system_error& e) {
        return e.code().message();
    }
    return {};
}

std::string cannot_write_in_text(const std::string& folder, const std::string& reason) {
    return "Can't write in " + folder + ": " + reason;
}

}  // namespace ardfunc
