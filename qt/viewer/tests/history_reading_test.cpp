// SPDX-License-Identifier: GPL-3.0-or-later
// Reading logs and folders into the history on show: what a folder gives and
// offers, logs read once, on several threads in order, failures named
// (memory too), and a cancel that stops the log being read.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

#include "ardfunc/path_text.hpp"
#include "test_support/temp_folder.hpp"
#include "viewer/history_reading.hpp"

namespace {

namespace fs = std::filesystem;

const char* const two_records =
    "1 9-6-26 6:15  LOCKOUT ISSUED: 3.\r\n"
    "2 9-6-26 6:16  WATERED POD 2 WITH 150 mL OF WATER.\r\n";

fs::path write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The `n`th dump of June 2026 (three a day, n from 1): one lockout, its value n.
fs::path write_dump(const fs::path& folder, int n) {
    const int day = (n - 1) / 3 + 1, hour = (n - 1) % 3;
    char name[64];
    std::snprintf(name, sizeof name, "histoy log %02d-06-2026 %02d-00.txt", day, hour);
    return write(folder / name, "1 " + std::to_string(day) + "-6-26 " + std::to_string(hour) + ":0  LOCKOUT ISSUED: " +
                                    std::to_string(n) + ".\r\n");
}

std::optional<viewer::history_reading> read(const std::vector<fs::path>& sources,
                                            const viewer::log_reader& reader = ardfunc::for_each_history_entry_in_file) {
    viewer::reading_control control;
    return viewer::read_history(sources, reader, control);
}

std::vector<std::string> names_of(const viewer::history_on_show& shown) {
    std::vector<std::string> names;
    for (const auto& log : shown.logs) names.push_back(log.path.filename().string());
    return names;
}

TEST(HistoryReading, AFolderGivesItsDumpsAndOffersItsOtherFilesThatReadAsLogs) {
    test_support::temp_folder folder;
    write_dump(folder.path(), 4);
    write_dump(folder.path(), 1);
    write(folder.path() / "notes.txt", two_records);
    write(folder.path() / "history.csv", "file,number\r\n");
    write(folder.path() / "readme.txt", "These are the garden's logs.\n");
    fs::create_directory(folder.path() / "older");
    write_dump(folder.path() / "older", 3);

    const auto got = read({folder.path()});
    ASSERT_TRUE(got);
    EXPECT_EQ(names_of(got->shown), (std::vector<std::string>{"histoy log 01-06-2026 00-00.txt", "histoy log 02-06-2026 00-00.txt"}));
    EXPECT_EQ(got->shown.records.size(), 2u);
    EXPECT_EQ(got->offered, (std::vector<fs::path>{folder.path() / "notes.txt"}));
    EXPECT_EQ(got->opened, (std::vector<fs::path>{folder.path()}));
    EXPECT_TRUE(got->failures.empty());

    // Added, they are read with the dumps, and no longer offered.
    const auto added = read({folder.path(), folder.path() / "notes.txt"});
    ASSERT_TRUE(added);
    EXPECT_EQ(names_of(added->shown),
              (std::vector<std::string>{"histoy log 01-06-2026 00-00.txt", "histoy log 02-06-2026 00-00.txt", "notes.txt"}));
    EXPECT_TRUE(added->offered.empty());
}

TEST(HistoryReading, AFolderWithoutDumpsGivesTheFilesThatReadAsLogs) {
    test_support::temp_folder folder;
    write(folder.path() / "garden.txt", two_records);
    write(folder.path() / "binary.dat", std::string("\x89PNG\r\n\x1a\n\0\0", 10));
    const auto got = read({folder.path()});
    ASSERT_TRUE(got);
    EXPECT_EQ(names_of(got->shown), (std::vector<std::string>{"garden.txt"}));
    EXPECT_EQ(got->shown.records.size(), 2u);
    EXPECT_TRUE(got->offered.empty());
}

TEST(HistoryReading, AFolderWithoutLogsIsNamed) {
    test_support::temp_folder folder;
    write(folder.path() / "readme.txt", "nothing here\n");
    const auto got = read({folder.path()});
    ASSERT_TRUE(got);
    EXPECT_EQ(got->failures, (std::vector<std::string>{folder.path().string() + ": holds no history log"}));
    EXPECT_TRUE(got->shown.logs.empty());
    EXPECT_TRUE(got->opened.empty());
}

#ifndef _WIN32  // FIFOs and links are made with POSIX calls
TEST(HistoryReading, AFolderNamesWhatItSkipsAmongTheFilesNamedAsDumps) {
    test_support::temp_folder folder;
    const fs::path good = write_dump(folder.path(), 1);
    const fs::path fifo = folder.path() / "histoy log 02-06-2026 00-00.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path subfolder = folder.path() / "histoy log 03-06-2026 00-00.txt";
    fs::create_directory(subfolder);
    const fs::path looping = folder.path() / "histoy log 04-06-2026 00-00.txt";
    fs::create_symlink(looping.filename(), looping);
    // Not named as a dump: passed over in silence, as ever.
    ASSERT_EQ(::mkfifo((folder.path() / "pipe").c_str(), 0600), 0);

    struct skipped {
        fs::path path;
        const char* reason;
    };
    const skipped expected[] = {{fifo, "not a regular file"},
                                {subfolder, "is a folder"},
                                {looping, "Too many levels of symbolic links"}};
    std::vector<std::string> failures;
    for (const skipped& e : expected) failures.push_back(ardfunc::path_text(e.path) + ": " + e.reason);

    const auto got = read({folder.path()});
    ASSERT_TRUE(got);
    EXPECT_EQ(names_of(got->shown), std::vector<std::string>{good.filename().string()});
    EXPECT_EQ(got->failures, failures);
    // As each that is no folder (which opens as one) is named when opened alone.
    for (const std::size_t i : {0u, 2u}) {
        const auto one = read({expected[i].path});
        ASSERT_TRUE(one);
        EXPECT_EQ(one->failures, std::vector<std::string>{failures[i]});
    }
}
#endif

TEST(HistoryReading, ALogNamedTwiceOrWithItsFolderIsReadOnce) {
    test_support::temp_folder folder;
    const fs::path log = write_dump(folder.path(), 1);
    const auto got = read({log, folder.path() / "." / log.filename(), folder.path()});
    ASSERT_TRUE(got);
    EXPECT_EQ(got->shown.logs.size(), 1u);
    EXPECT_EQ(got->shown.records.size(), 1u);
}

TEST(HistoryReading, WhatFirstLinesReadAsALog) {
    test_support::temp_folder folder;
    const struct {
        const char* text;
        bool log;
    } cases[] = {
        {two_records, true},
        {"\r\n\n  \r\n1 1-2-3 4:5  WATERING OF POD 0 HAS FAILED.\r\n", true},  // blank lines first
        {"1 1-2-3 4:5 ", true},                                              // an unknown entry of an older log
        {"file,number,t0\r\n1,2,3\r\n", false},
        {"Shopping list\n1 1-2-3 4:5  LOCKOUT ISSUED: 3.\r\n", false},
        {"", false},
        {"\n\n", false},
    };
    for (const auto& c : cases) {
        const fs::path path = write(folder.path() / "f.txt", c.text);
        EXPECT_EQ(viewer::reads_as_log(path), c.log) << c.text;
    }
    EXPECT_FALSE(viewer::reads_as_log(folder.path() / "missing.txt"));
    // A long first line: no log's.
    EXPECT_FALSE(viewer::reads_as_log(write(folder.path() / "f.txt", "1 1-2-3 4:5 " + std::string(5000, 'x') + "\n")));
#ifndef _WIN32
    // A FIFO is not opened to wait for a writer.
    ASSERT_EQ(::mkfifo((folder.path() / "fifo.txt").c_str(), 0600), 0);
    EXPECT_FALSE(viewer::reads_as_log(folder.path() / "fifo.txt"));
#endif
    EXPECT_TRUE(viewer::named_as_dump("x/histoy log 17-12-2026 11-20.txt"));
    EXPECT_TRUE(viewer::named_as_dump("histoy log copy.TXT"));
    EXPECT_FALSE(viewer::named_as_dump("history log 17-12-2026 11-20.txt"));
    EXPECT_FALSE(viewer::named_as_dump("histoy log 17-12-2026 11-20.csv"));
}

// Many logs, read on several threads: the records follow the logs' order,
// each names its own log, and a log that fails leaves the others in place.
TEST(HistoryReading, ManyLogsAreReadInTheirOrderWhateverThreadReadsThem) {
    test_support::temp_folder folder;
    constexpr int count = 90;
    std::vector<fs::path> named;
    for (int n = count; n >= 1; --n) named.push_back(write_dump(folder.path(), n));
    named.push_back(folder.path() / "histoy log 15-06-2026 12-00.txt");  // missing
    const auto got = read(named);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->failures, (std::vector<std::string>{named.back().string() + ": No such file or directory"}));
    ASSERT_EQ(got->shown.logs.size(), std::size_t{count});
    ASSERT_EQ(got->shown.records.size(), std::size_t{count});
    for (std::size_t i = 0; i < count; ++i) {
        const viewer::viewer_record& r = got->shown.records[i];
        const int n = static_cast<int>(i) + 1;
        EXPECT_EQ(r.entry().lockout, n);
        EXPECT_EQ(got->shown.logs[static_cast<std::size_t>(r.log())].path, folder.path() / write_dump(folder.path(), n).filename());
    }
    EXPECT_EQ(got->opened.size(), std::size_t{count});
}

// A reader that reads b.txt's entries, then fails as `fail` says: by
// throwing, or by returning a read error as the library does.
viewer::log_reader failing_in_b(ardfunc::log_file_reading (*fail)()) {
    return [fail](const fs::path& path, const std::function<bool(const ardfunc::history_entry&)>& visit) {
        const ardfunc::log_file_reading read = ardfunc::for_each_history_entry_in_file(path, visit);
        return path.filename() == "b.txt" ? fail() : read;
    };
}

TEST(HistoryReading, ALogThatFailsIsNamedAndTheOthersShown) {
    test_support::temp_folder folder;
    const fs::path a = write(folder.path() / "a.txt", two_records);
    const fs::path b = write(folder.path() / "b.txt", "1 9-6-26 7:00  LOCKOUT ISSUED: 1.\r\n");
    const fs::path c = write(folder.path() / "c.txt", "1 9-6-26 8:00  LOCKOUT ISSUED: 2.\r\n");
    const struct {
        const char* name;
        ardfunc::log_file_reading (*fail)();
        std::string reason;
        bool b_shown;  // with what it gave before failing
    } cases[] = {
        // What was read goes, so that the other logs and the charts have room.
        {"memory", [] () -> ardfunc::log_file_reading { throw std::bad_alloc(); }, ": too large for this computer's memory", false},
        // What was read before the failure stays, as with the library's read errors.
        {"exception", [] () -> ardfunc::log_file_reading { throw std::runtime_error("Input/output error"); }, ": Input/output error", true},
        {"anything", [] () -> ardfunc::log_file_reading { throw 42; }, ": could not be read", true},
        {"read error", [] { return ardfunc::log_file_reading{"B: Input/output error", {}}; }, "", true},
    };
    for (const auto& f : cases) {
        const auto got = read({a, b, c}, failing_in_b(f.fail));
        ASSERT_TRUE(got) << f.name;
        const std::string named = f.reason.empty() ? "B: Input/output error" : ardfunc::path_text(b) + f.reason;
        EXPECT_EQ(got->failures, (std::vector<std::string>{named})) << f.name;
        EXPECT_EQ(names_of(got->shown), (f.b_shown ? std::vector<std::string>{"a.txt", "b.txt", "c.txt"}
                                                   : std::vector<std::string>{"a.txt", "c.txt"}))
            << f.name;
        EXPECT_EQ(got->shown.records.size(), f.b_shown ? 4u : 3u) << f.name;
        EXPECT_EQ(got->shown.records.back().log(), f.b_shown ? 2 : 1) << f.name;
    }
}

TEST(HistoryReading, ACancelStopsTheLogBeingRead) {
    test_support::temp_folder folder;
    const fs::path endless = write(folder.path() / "endless.txt", two_records);
    std::promise<void> reading_began;
    std::atomic<bool> stopped_by_reading{false}, give_up{false};
    // A log without end, read until the reading says to stop (or the test gives up).
    const viewer::log_reader reader = [&](const fs::path&, const std::function<bool(const ardfunc::history_entry&)>& visit) {
        ardfunc::history_entry e;
        e.event = ardfunc::history_event::lockout;
        for (long long i = 0; !give_up; ++i) {
            if (i == 1000) reading_began.set_value();
            if (!visit(e)) {
                stopped_by_reading = true;
                break;
            }
        }
        return ardfunc::log_file_reading{};
    };
    viewer::reading_control control;
    std::future<std::optional<viewer::history_reading>> result =
        std::async(std::launch::async, [&] { return viewer::read_history({endless}, reader, control); });
    reading_began.get_future().wait();
    control.cancelled = true;
    // The reading ends on its own: the wait is for that, with room for a loaded machine.
    const bool ended = result.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    give_up = true;
    EXPECT_TRUE(ended);
    EXPECT_TRUE(stopped_by_reading);
    EXPECT_FALSE(result.get().has_value());
}

TEST(HistoryReading, ProgressCountsTheLogsRead) {
    test_support::temp_folder folder;
    std::vector<fs::path> logs;
    for (int day = 1; day <= 20; ++day) logs.push_back(write_dump(folder.path(), day));
    viewer::reading_control control;
    std::mutex lock;
    std::vector<std::pair<int, int>> heard;
    control.progress = [&](int done, int total) {
        std::lock_guard<std::mutex> hold(lock);
        heard.emplace_back(done, total);
    };
    ASSERT_TRUE(viewer::read_history(logs, ardfunc::for_each_history_entry_in_file, control));
    std::sort(heard.begin(), heard.end());
    std::vector<std::pair<int, int>> expected;
    for (int done = 0; done <= 20; ++done) expected.emplace_back(done, 20);
    EXPECT_EQ(heard, expected);
}

}  // namespace
