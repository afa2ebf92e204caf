// SPDX-License-Identifier: GPL-3.0-or-later
// The texts that tell why a serial port could not be opened.
#include "serial/open_failure.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <limits>
#include <system_error>

#include "serial/device_name.hpp"

namespace serial {

namespace {

// From winerror.h, which this file does not need to build.
constexpr unsigned long error_file_not_found = 2;
constexpr unsigned long error_path_not_found = 3;
constexpr unsigned long error_access_denied = 5;
constexpr unsigned long error_sharing_violation = 32;

}  // namespace

// A code not listed here becomes `other`, for which open_failure_reason shows the system's text
// alone.
open_refusal windows_open_refusal(unsigned long error_code) {
    switch (error_code) {
        case error_file_not_found:
        case error_path_not_found:
            return open_refusal::missing;
        case error_access_denied:
        case error_sharing_violation:
            return open_refusal::in_use;
        default:
            return open_refusal::other;
    }
}

// Both open_serial_port functions call this before they narrow the speed to 32 bits, so a larger
// value is refused instead of being cut down to a different rate. 2147483647 still passes; 0 and
// 2147483648 get the sentence.
std::string speed_refusal(long long speed) {
    if (speed > 0 && speed <= std::numeric_limits<std::int32_t>::max()) return {};
    return "The speed " + std::to_string(speed) + " is not a speed a serial port can be set to.";
}

std::string open_failure_reason(const open_failure_facts& f) {
    const std::string head = f.path + ": ";
    switch (f.refusal) {
        case open_refusal::in_use: {
            // Empty when no lock file gave a pid, and on Windows, where the facts never carry one;
            // the sentence then reads on without the parenthesis.
            const std::string holder =
                f.lock_holder ? " (process " + std::to_string(*f.lock_holder) + ")" : std::string();
            return head + "The port is in use by another program" + holder +
                   ". Close that program, or choose another port.";
        }
        case open_refusal::no_rights: {
            const std::string denied = head + f.system_text + ". ";
            // When the device could not be examined, these facts keep their defaults, so this is
            // false and the user is sent to the administrator.
            const bool group_helps = f.group_may_read_write && !f.owning_group.empty() && f.owning_group != "root";
            // Being listed comes first: a user not yet in the group needs the usermod step, and
            // logging in again alone would not help.
            if (group_helps && !f.user_in_group) {
                return denied + "Your user must belong to the group that owns " + f.path + ", \"" + f.owning_group +
                       "\": run sudo usermod -aG " + f.owning_group + " $USER, then log out and in again.";
            }
            if (group_helps && !f.session_in_group) {
                return denied + "Your user was added to \"" + f.owning_group + "\", the group that owns " + f.path +
                       ", after this login began: log out and in again.";
            }
            return denied + "Your user may not read and write it, and no group to join would allow it: "
                            "ask the administrator.";
        }
        case open_refusal::missing:
            return head + "There is no port of this name. Device Manager lists the ports present under "
                          "\"Ports (COM & LPT)\".";
        case open_refusal::other:
            break;
    }
    return head + f.system_text;
}

std::string connection_lost_detail(const std::string& device, const std::string& reason) {
    std::string detail = "The unit stopped answering or was unplugged (" + port_display_name(device) + ").";
    // The system's own words come last, after the step that failed ("Read failed: ...").
    const std::size_t colon = reason.rfind(": ");
    // "Read failed: Input/output error" leaves "Input/output error"; a reason without ": " is
    // taken whole.
    const std::string system_words = colon == std::string::npos ? reason : reason.substr(colon + 2);
    // Asked of the library at run time, because the wording differs between systems and must match
    // exactly to be found.
    const std::string misleading[] = {
        std::generic_category().message(ENOTTY), std::generic_category().message(EEXIST),
        std::generic_category().message(0),      std::system_category().message(0),
        "Unknown error",                          "No error",
    };
    // "Read failed: File exists" ends here with the first sentence alone, as does a reason with
    // nothing after its last ": ".
    if (system_words.empty() || std::find(std::begin(misleading), std::end(misleading), system_words) != std::end(misleading)) {
        return detail;
    }
    // The whole reason is appended, so the step that failed stays visible.
    return detail + "\n" + reason;
}

}  // namespace serial
