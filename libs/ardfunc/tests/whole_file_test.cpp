// SPDX-License-Identifier: MIT
// A file written whole or not at all: a new one, one replacing an earlier file, and the failures that leave the earlier file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include "test_support/file_size_limit.hpp"
#include "test_support/file_system_faults.hpp"
#endif

#include "ardfunc/whole_file.hpp"
#include "test_support/temp_folder.hpp"

using namespace test_support;

namespace {

struct whole_file_case {
    const char* name;
    friend void PrintTo(const whole_file_case& c, std::ostream* out) { *out << c.name; }
    std::optional<std::string> earlier;  // a file of the name before the write
    bool hard_links;                     // as on FAT when false
    bool folder_exists;
    long size_limit;           // in bytes, as a full disk stops a write; 0 for none
    const char* failing_sync;  // a name prefix: as a failing disk stops the flush
    const char* reason;        // after "NAME: "; empty when written
    int failing_rename = 0;    // the errno of a rename that fails, as on a folder made read-only meanwhile
};

class WholeFile : public testing::TestWithParam<whole_file_case> {};

TEST_P(WholeFile, IsWrittenUnderItsNameOrLeavesTheEarlierFile) {
    const whole_file_case& c = GetParam();
    temp_folder folder;
    const auto in = c.folder_exists ? folder.path() : folder.path() / "gone";
    const auto path = in / "out.csv";
    if (c.earlier) std::ofstream(path, std::ios::binary) << *c.earlier;
    const std::string bytes(100, 'x');

#ifndef _WIN32
    simulated_file_system simulated(c.hard_links, true);
    faults().failing_sync_prefix = c.failing_sync;
    faults().failing_rename = c.failing_rename;
    std::optional<file_size_limit> full_disk;
    if (c.size_limit > 0) full_disk.emplace(static_cast<rlim_t>(c.size_limit));
#endif
    const std::optional<std::string> why_not = ardfunc::write_whole_file(path, bytes);
#ifndef _WIN32
    full_disk.reset();
#endif

    if (*c.reason == '\0') {
        EXPECT_EQ(why_not, std::nullopt);
        EXPECT_EQ(read_file(path), bytes);
#ifndef _WIN32
        // Saved means the new name is on disk: the folder is synced once the file has it.
        const std::vector<std::string>& events = faults().events;
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()),
                  (std::vector<std::string>{"rename", "sync folder"}));
#endif
    } else {
        EXPECT_EQ(why_not, path.string() + ": " + c.reason);
        if (c.earlier) {
            EXPECT_EQ(read_file(path), *c.earlier);
        }
    }
    // No temporary file is left behind.
    const std::vector<std::string> names =
        c.earlier || *c.reason == '\0' ? std::vector<std::string>{"out.csv"} : std::vector<std::string>{};
    EXPECT_EQ(folder.names(), names);
}

const whole_file_case whole_file_cases[] = {
    {"ANewFile", std::nullopt, true, true, 0, "", ""},
    {"ReplacesAnEarlierFile", "earlier export", true, true, 0, "", ""},
    {"AMissingFolder", std::nullopt, true, false, 0, "", "No such file or directory"},
#ifndef _WIN32  // these file-system faults are POSIX's
    {"ReplacesWithoutHardLinks", "earlier export", false, true, 0, "", ""},
    {"AFullDiskKeepsTheEarlierFile", "earlier export", true, true, 40, "", "File too large"},
    {"AFullDiskWithoutHardLinksKeepsTheEarlierFile", "earlier export", false, true, 40, "", "File too large"},
    {"AFailedFlushKeepsTheEarlierFile", "earlier export", false, true, 0, ".out.csv", "Input/output error"},
    {"AFailedRenameKeepsTheEarlierFile", "earlier export", true, true, 0, "", "Permission denied", EACCES},
    {"AFailedRenameWithoutHardLinksKeepsTheEarlierFile", "earlier export", false, true, 0, "", "Permission denied",
     EACCES},
#endif
};

INSTANTIATE_TEST_SUITE_P(WholeFile, WholeFile, testing::ValuesIn(whole_file_cases),
                         [](const testing::TestParamInfo<whole_file_case>& info) { return info.param.name; });

}  // namespace
