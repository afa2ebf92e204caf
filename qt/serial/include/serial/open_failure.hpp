// SPDX-License-Identifier: GPL-3.0-or-later
// Why a serial port could not be opened, in words a user can act on.
#pragma once

#include <optional>
#include <string>

namespace serial {

enum class open_refusal {
    in_use,     // we have rights to the device, but another program holds it
    no_rights,  // our user may not read and write the device
    missing,    // no port of that name (Windows tells it apart from the rest)
    other,      // not there, not a serial device, ...: the system's text says it
};

// What was found out about a port that would not open.
struct open_failure_facts {
    std::string path;
    std::string system_text;  // the serial layer's own description
    open_refusal refusal = open_refusal::other;
    std::string owning_group;           // the device's group
    bool group_may_read_write = false;  // that group has read and write rights
    bool user_in_group = false;         // our user is listed in that group
    bool session_in_group = false;      // ... and this login session has it already
    std::optional<long long> lock_holder;  // the pid in the port's lock file, when readable
};

// What a Windows error code from opening a port tells the user. A COM port
// is opened exclusively, so "access denied" means another program holds it.
open_refusal windows_open_refusal(unsigned long error_code);

// Why `speed` cannot be set on any port (not above zero, or beyond the
// 32 bits a line's rate is given in); empty when it can be tried.
std::string speed_refusal(long long speed);

// After a port failed while in use: "The unit stopped answering or was
// unplugged (DEVICE)." and, on a line of its own, the serial layer's `reason`
// where the system's words in it tell more; not the words a pulled adapter
// leaves ("Inappropriate ioctl for device") or a stale error code's ("File
// exists", "Success"), which would mislead.
std::string connection_lost_detail(const std::string& device, const std::string& reason);

// Joining a group is suggested only when that group grants access and is
// not root; an owner's rights are the administrator's business.
std::string open_failure_reason(const open_failure_facts& facts);

}  // namespace serial
