// SPDX-License-Identifier: MIT
// Saving a rendered history log under the first free name, never replacing another log.
#include "ardfunc/history_log_store.hpp"

#include <sstream>
#include <system_error>

#include "ardfunc/path_text.hpp"
#include "platform.hpp"

namespace ardfunc {

std::filesystem::path save_history_log(const std::filesystem::path& folder, const std::tm& local_time,
                                       const std::vector<history_record>& data) {
    std::ostringstream text(std::ios::binary);
    wirte_history_file(text, data);

    const std::string stem = history_log_stem(local_time);
    std::string name = stem + ".txt";
    try {
        platform::staged_file staged(folder, name, text.str());
        for (int copy = 2; !staged.take_name(name); ++copy) name = stem + " (" + std::to_string(copy) + ").txt";
        // The caller shows "Success" next, and people erase the unit's history
        // right after: the new name must outlast a power cut.
        platform::sync_folder(folder);
    } catch (const std::system_error& e) {
        throw log_write_error(name + ": " + e.code().message());
    }
    return folder / path_of_text(name);
}

}  // namespace ardfunc
