// SPDX-License-Identifier: GPL-3.0-or-later
// What the user is told when a port will not open: the text for each set of
// facts, and a port held by another opener as it really happens.
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "serial/open_failure.hpp"
#include "serial/port.hpp"

#ifndef _WIN32
#include <unistd.h>

#include "test_support/raw_pty.hpp"
#endif

using serial::open_failure_facts;
using serial::open_refusal;

TEST(OpenFailure, ReasonForEachCase) {
    const std::string path = "/dev/ttyUSB0";
    const std::string denied = path + ": Permission denied. ";
    const std::string ask = denied + "Your user may not read and write it, and no group to join would allow it: "
                                     "ask the administrator.";
    struct row {
        const char* what;
        open_refusal refusal;
        const char* group;
        bool group_rw, user_in, session_in;
        std::optional<long long> holder;
        std::string reason;
    };
    const row rows[] = {
        {"held, holder known", open_refusal::in_use, "dialout", true, true, true, 4242,
         path + ": The port is in use by another program (process 4242). Close that program, or choose another port."},
        {"held, lock unreadable", open_refusal::in_use, "dialout", true, true, true, std::nullopt,
         path + ": The port is in use by another program. Close that program, or choose another port."},
        {"group would grant it", open_refusal::no_rights, "dialout", true, false, false, std::nullopt,
         denied + "Your user must belong to the group that owns /dev/ttyUSB0, \"dialout\": "
                  "run sudo usermod -aG dialout $USER, then log out and in again."},
        {"joined, not logged in anew", open_refusal::no_rights, "uucp", true, true, false, std::nullopt,
         denied + "Your user was added to \"uucp\", the group that owns /dev/ttyUSB0, after this login began: "
                  "log out and in again."},
        {"root's group is never suggested", open_refusal::no_rights, "root", true, false, false, std::nullopt, ask},
        {"group may only read", open_refusal::no_rights, "dialout", false, false, false, std::nullopt, ask},
        {"in the group, still refused", open_refusal::no_rights, "dialout", true, true, true, std::nullopt, ask},
        {"device gone", open_refusal::other, "", false, false, false, std::nullopt, path + ": Permission denied"},
        {"no such port", open_refusal::missing, "", false, false, false, std::nullopt,
         path + ": There is no port of this name. Device Manager lists the ports present under \"Ports (COM & LPT)\"."},
    };
    for (const row& r : rows) {
        open_failure_facts f;
        f.path = path;
        f.system_text = "Permission denied";
        f.refusal = r.refusal;
        f.owning_group = r.group;
        f.group_may_read_write = r.group_rw;
        f.user_in_group = r.user_in;
        f.session_in_group = r.session_in;
        f.lock_holder = r.holder;
        EXPECT_EQ(serial::open_failure_reason(f), r.reason) << r.what;
    }
}

// Wine lets a second opener have a COM port that is open already, so a port
// in use is tried here with the error code real Windows gives.
// A port lost mid-run: the plain words, then the system's own only where they help.
TEST(OpenFailure, ALostConnectionKeepsTheSystemsWordsOnlyWhereTheyHelp) {
    const std::string gone = "The unit stopped answering or was unplugged (/dev/ttyUSB0).";
    struct row {
        std::string reason;
        std::string detail;
    };
    const row rows[] = {
        {"Read failed: Input/output error", gone + "\nRead failed: Input/output error"},
        {"Write failed: No such device", gone + "\nWrite failed: No such device"},
        // What a pulled adapter leaves, and stale codes: no help.
        {"Read failed: " + std::generic_category().message(ENOTTY), gone},
        {std::generic_category().message(ENOTTY), gone},
        {"Write failed: " + std::generic_category().message(EEXIST), gone},
        {"Read failed: " + std::generic_category().message(0), gone},
        {"", gone},
    };
    for (const row& r : rows) EXPECT_EQ(serial::connection_lost_detail("/dev/ttyUSB0", r.reason), r.detail) << r.reason;
}

TEST(OpenFailure, WindowsErrorCodesOfAnOpen) {
    struct row { unsigned long code; open_refusal refusal; };
    const row rows[] = {
        {2, open_refusal::missing},  // ERROR_FILE_NOT_FOUND: no COM port of that number
        {3, open_refusal::missing},  // ERROR_PATH_NOT_FOUND
        {5, open_refusal::in_use},   // ERROR_ACCESS_DENIED: what a held COM port answers
        {32, open_refusal::in_use},  // ERROR_SHARING_VIOLATION
        {87, open_refusal::other},   // ERROR_INVALID_PARAMETER
        {31, open_refusal::other},   // ERROR_GEN_FAILURE
    };
    for (const row& r : rows) EXPECT_EQ(serial::windows_open_refusal(r.code), r.refusal) << r.code;
}

// A pseudo-terminal as the port: POSIX only. On Windows a port in use is tried
// on a mapped COM port by tests/windows (scripts/test --windows).
#ifndef _WIN32
TEST(OpenFailure, APortAlreadyOpenIsInUseByThisProcess) {
    std::string path;
    const int unit_side = test_support::open_raw_pty(path);
    auto first = serial::open_serial_port(path, 9600, serial::read_timeout);
    ASSERT_NE(first.port, nullptr) << first.reason;
    const auto second = serial::open_serial_port(path, 9600, serial::read_timeout);
    EXPECT_EQ(second.port, nullptr);
    EXPECT_EQ(second.reason, path + ": The port is in use by another program (process " + std::to_string(::getpid()) +
                                 "). Close that program, or choose another port.");
    first.port->close();
    const auto third = serial::open_serial_port(path, 9600, serial::read_timeout);
    EXPECT_NE(third.port, nullptr) << third.reason;
    ::close(unit_side);
}
#endif  // _WIN32
