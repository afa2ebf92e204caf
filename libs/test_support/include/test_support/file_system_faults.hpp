// SPDX-License-Identifier: MIT
// Takes away what some file systems lack (hard links, a rename that refuses to replace) from this test process, and fails its syncs and reads as a failing disk does.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace test_support {

// The executable defines linkat, link, renameat2, rename, fsync, read and
// stat itself; they pass to the C library's unless a fault is set. POSIX only.
struct file_system_faults {
    bool no_hard_links = false;     // link and linkat fail with EPERM, as on FAT and exFAT
    bool no_refusing_rename = false;  // renameat2 with RENAME_NOREPLACE fails with EINVAL, as on some FUSE mounts
    int signal_when_naming = 0;     // raised by the first linkat or renameat2, as by a user's Ctrl+C
    int failing_rename = 0;         // rename (the one that replaces) fails with this errno
    std::string failing_sync_prefix;  // fsync of a file whose name starts so fails with EIO
    // A read of a file whose name starts so fails with EIO once the file's
    // offset reaches failing_read_from, as a USB stick pulled mid-read.
    std::string failing_read_prefix;
    long long failing_read_from = 0;
    // A file whose name starts so is cut to failing_read_from bytes once a read
    // reaches that offset, as another program truncating it mid-read.
    std::string cut_short_prefix;
    // A regular file whose name starts so is swapped for a FIFO of its name
    // as soon as it has been looked at (stat), once: the race between a
    // look and an open.
    std::string fifo_after_look_prefix;

    // "link", "rename" (successful namings, rename and renameat2 alike) and
    // "sync folder", in order.
    std::vector<std::string> events;
    std::mutex events_lock;
    void note(const char* event) {
        std::lock_guard<std::mutex> hold(events_lock);
        events.push_back(event);
    }
};

file_system_faults& faults();

// Sets the faults of a file system for one scope.
class simulated_file_system {
public:
    simulated_file_system(bool hard_links, bool refusing_rename) {
        faults().no_hard_links = !hard_links;
        faults().no_refusing_rename = !refusing_rename;
        faults().events.clear();
    }
    ~simulated_file_system() {
        faults().no_hard_links = false;
        faults().no_refusing_rename = false;
        faults().signal_when_naming = 0;
        faults().failing_rename = 0;
        faults().failing_sync_prefix.clear();
        faults().failing_read_prefix.clear();
        faults().cut_short_prefix.clear();
        faults().fifo_after_look_prefix.clear();
    }
    simulated_file_system(const simulated_file_system&) = delete;
    simulated_file_system& operator=(const simulated_file_system&) = delete;
};

}  // namespace test_support
