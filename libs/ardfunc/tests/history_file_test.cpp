// SPDX-License-Identifier: MIT
// The history log's text, its name and how it is saved.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <csignal>
#include <limits>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support/file_size_limit.hpp"
#include "test_support/file_system_faults.hpp"
#endif

#include "ardfunc/history_file.hpp"
#include "ardfunc/history_log_store.hpp"
#include "test_support/temp_folder.hpp"

using namespace ardfunc;
using namespace test_support;

namespace {

// Holds the history log's text to exact bytes, its number format to chosen values, and the saving
// of a log to its promises: a taken name is not replaced, a failure or a signal leaves no file,
// and the error names the file. Text tests send records through the writer into a string; saving
// tests use a fresh temporary folder and a fixed time, so that the names are known. Several of
// them are repeated over simulated file systems without hard links or a refusing rename, where a
// log must get its name in another way.
std::string render(const std::vector<history_record>& data) {
    std::ostringstream out(std::ios::binary);
    wirte_history_file(out, data);
    return out.str();
}

// std::tm counts years from 1900 and months from 0, so 2021 and 3 are stored as 121 and 2. The
// members not set here stay zero.
std::tm at(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

// The file systems a log folder may be on. Windows has one kind here: its
// file calls cannot be taken away inside the process.
struct file_system {
    const char* name;
    bool hard_links;
    // Whether a rename can refuse when the new name is taken, instead of replacing what is there.
    bool refusing_rename;
};

const file_system file_systems[] = {
    {"with hard links", true, true},
#ifndef _WIN32
    {"without hard links, as FAT", false, true},
    {"without hard links or a refusing rename", false, false},
#endif
};

#ifdef _WIN32
// Lets the same tests compile on Windows, where it changes nothing and the table above has just
// its first row.
struct simulated_file_system {
    simulated_file_system(bool, bool) {}
};
#endif

const history_record lockout{1, 2, 3, 4, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Lets threads start their work together. Not std::latch: g++ 12's waiting on an atomic, which
// std::latch uses, can miss its wake-up where there is no futex (MinGW), and the test then hangs.
class start_gate {
public:
    // Takes the exact number of threads that will arrive. With fewer, those that came wait for
    // ever; the gate opens once and cannot be used again.
    explicit start_gate(int threads) : waiting_(threads) {}

    void arrive_and_wait() {
        std::unique_lock lock(mutex_);
        if (--waiting_ == 0) {
            opened_.notify_all();
            return;
        }
        // The condition is checked under the lock before and after each wait, so a wake-up without
        // cause does not let a thread through early.
        opened_.wait(lock, [this] { return waiting_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    int waiting_;
};

}  // namespace

TEST(HistoryFile, TheDocumentedExampleByteForByte) {
    // The first five bytes are the stamp, the sixth is the event type and the rest belongs to the
    // event. Numbers of two bytes have the low byte first: {150, 0} is 150 mL. Type 9 has no
    // sentence of its own, so its ten data bytes are printed as they are.
    const std::vector<history_record> data = {
        {1, 2, 3, 4, 5, 1, 2, 150, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 2, 3, 4, 6, 3, 1, 200, 0, 0, 172, 65, 0, 0, 33, 66},
        {1, 2, 3, 4, 7, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 2, 3, 4, 8, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(render(data),
              "1 1-2-3 4:5  WATERED POD 2 WITH 150 mL OF WATER.\r\n"
              "2 1-2-3 4:6  SENSORS OF SLAVE 1: LIGHT: 200 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.25 %.\r\n"
              "3 1-2-3 4:7  UNKNOWN EVENT 9, DATA: 0 0 0 0 0 0 0 0 0 0.\r\n"
              "4 1-2-3 4:8  WATERING OF POD 0 HAS FAILED.\r\n");
}

TEST(HistoryFile, EverySentence) {
    struct row { history_record record; const char* text; };
    // Covers wide and odd values: {232, 3} is 232 + 3 × 256 = 1000 mL, {16, 2} is 16 + 2 × 256 =
    // 528, and a NaN prints as "nan" whichever its sign.
    const row rows[] = {
        {{31, 12, 20, 23, 59, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "1 31-12-20 23:59  LOCKOUT ISSUED: 7.\r\n"},
        {{0, 0, 0, 0, 0, 1, 255, 232, 3, 0, 0, 0, 0, 0, 0, 0}, "1 0-0-0 0:0  WATERED POD 255 WITH 1000 mL OF WATER.\r\n"},
        {{9, 9, 9, 9, 9, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "1 9-9-9 9:9  WATERING OF POD 3 HAS FAILED.\r\n"},
        {{1, 1, 1, 1, 1, 4, 5, 92, 143, 188, 65, 16, 2, 0, 0, 0},
         "1 1-1-1 1:1  SENSORS OF POD 5: SOIL TEMPERATURE: 23.57 C, SOIL MOIST: 528.\r\n"},
        {{1, 1, 1, 1, 1, 3, 2, 0, 0, 0, 192, 127, 0, 0, 192, 255},
         "1 1-1-1 1:1  SENSORS OF SLAVE 2: LIGHT: 0 LUX, AIR TEMPERATURE: nan C, AIR HUMIDITY: nan %.\r\n"},
        {{1, 1, 1, 1, 1, 255, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "1 1-1-1 1:1  UNKNOWN EVENT 255, DATA: 2 0 0 0 0 0 0 0 0 0.\r\n"},
        {{1, 1, 1, 1, 1, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255},
         "1 1-1-1 1:1  UNKNOWN EVENT 5, DATA: 1 2 3 4 5 6 7 8 9 255.\r\n"},
    };
    for (const row& r : rows) EXPECT_EQ(render({r.record}), r.text);
    EXPECT_EQ(render({}), "");
}

TEST(HistoryFile, FloatRounding) {
    const double inf = std::numeric_limits<double>::infinity();
    struct row { double value; const char* text; };
    // Values are rounded to hundredths and a last zero is dropped, but one decimal stays: 20.0 and
    // not 20. The sign survives rounding to zero. From 1e16 on the digits are written with an
    // exponent, unrounded. 2.675 gives 2.67 because the nearest double lies just below the tie.
    const row rows[] = {
        {21.5, "21.5"}, {19.99, "19.99"}, {20.0, "20.0"}, {-0.001, "-0.0"}, {-0.0, "-0.0"}, {0.0, "0.0"},
        {0.125, "0.12"}, {0.375, "0.38"},  // exact ties go to the even hundredth
        {static_cast<double>(23.57f), "23.57"},
        {0.005, "0.01"}, {static_cast<double>(0.005f), "0.0"},  // the double lies above the tie, the single below
        {2.675, "2.67"}, {1.005, "1.0"}, {-2.5, "-2.5"},
        {std::nan(""), "nan"}, {-std::nan(""), "nan"}, {inf, "inf"}, {-inf, "-inf"},
        {9999999999999998.0, "9999999999999998.0"}, {1e16, "1e+16"}, {-1e16, "-1e+16"},
        {static_cast<double>(1e16f), "1.0000000272564224e+16"},
        {static_cast<double>(3.4e38f), "3.3999999521443642e+38"},
        {static_cast<double>(std::numeric_limits<float>::denorm_min()), "0.0"},
        {-static_cast<double>(std::numeric_limits<float>::denorm_min()), "-0.0"},
        {123456.785, "123456.79"}, {1e20, "1e+20"}, {1.5e300, "1.5e+300"},
    };
    for (const row& r : rows) EXPECT_EQ(history_float_text(r.value), r.text) << r.value;
}

TEST(HistoryLogStore, NameFollowsTheLocalTime) {
    // The name goes no finer than the minute, so two logs of one minute want the same name; the
    // next tests rest on that.
    EXPECT_EQ(history_log_stem(at(2021, 3, 5, 14, 7)), "histoy log 05-03-2021 14-07");
}

TEST(HistoryLogStore, ATakenNameIsNeverReplaced) {
    const std::tm t = at(2021, 3, 5, 14, 7);
    for (const file_system& fs : file_systems) {
        SCOPED_TRACE(fs.name);
        temp_folder folder;
        simulated_file_system simulated(fs.hard_links, fs.refusing_rename);
        // The first log holds a record and the later two none, so a replaced first log would show
        // in its content.
        const auto first = save_history_log(folder.path(), t, {lockout});
        const auto second = save_history_log(folder.path(), t, {});
        const auto third = save_history_log(folder.path(), t, {});
        EXPECT_EQ(first.filename(), "histoy log 05-03-2021 14-07.txt");
        EXPECT_EQ(second.filename(), "histoy log 05-03-2021 14-07 (2).txt");
        EXPECT_EQ(third.filename(), "histoy log 05-03-2021 14-07 (3).txt");
        EXPECT_EQ(read_file(first), "1 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n");
        EXPECT_EQ(read_file(second), "");
        EXPECT_EQ(folder.names().size(), 3u);  // no temporary file left behind
#ifndef _WIN32
        // The mask can only be read by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat info {};
        ASSERT_EQ(::stat(third.c_str(), &info), 0);
        // The log must have the permissions of an ordinary new file: with a mask of 022, 0666 &
        // ~022 is 0644.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
        // The name is on disk before the caller says "Success".
        ASSERT_FALSE(faults().events.empty());
        EXPECT_EQ(faults().events.back(), "sync folder");
#endif
    }
}

TEST(HistoryLogStore, TwoDumpsOfOneMinuteKeepBothLogs) {
    const std::tm t = at(2021, 3, 5, 14, 7);
    const std::string one = "1 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n";
    for (const file_system& fs : file_systems) {
        SCOPED_TRACE(fs.name);
        simulated_file_system simulated(fs.hard_links, fs.refusing_rename);
        // A clash of the two threads depends on timing, so it gets 40 chances, each in a new
        // folder.
        for (int round = 0; round < 40; ++round) {
            temp_folder folder;
            start_gate start(2);
            auto dump = [&](std::size_t records) {
                start.arrive_and_wait();
                save_history_log(folder.path(), t, std::vector<history_record>(records, lockout));
            };
            std::thread a(dump, 1);
            std::thread b(dump, 2);
            a.join();
            b.join();
            ASSERT_EQ(folder.names(), (std::vector<std::string>{"histoy log 05-03-2021 14-07 (2).txt",
                                                                "histoy log 05-03-2021 14-07.txt"}));
            // Either thread may get the plain name, so the sizes are compared as a set. One thread
            // saves one record and the other two, which makes the logs differ in size, and a log
            // lost or mixed with the other would show.
            const std::set<std::size_t> sizes = {read_file(folder.path() / folder.names()[0]).size(),
                                                 read_file(folder.path() / folder.names()[1]).size()};
            ASSERT_EQ(sizes, (std::set<std::size_t>{one.size(), 2 * one.size()}));
        }
    }
}

TEST(HistoryLogStore, AnUnwritableFolderIsAFailureNamingFileAndReason) {
    temp_folder folder;
    const auto missing = folder.path() / "gone";
    try {
        save_history_log(missing, at(2021, 3, 5, 14, 7), {});
        FAIL() << "no error";
    } catch (const log_write_error& e) {
        EXPECT_STREQ(e.what(), "histoy log 05-03-2021 14-07.txt: No such file or directory");
    }
    EXPECT_TRUE(folder.names().empty());
}

#ifndef _WIN32  // file-size limits and signals are POSIX's

TEST(HistoryLogStore, AFailedWriteLeavesNoFileBehind) {
    struct row {
        const char* name;
        bool hard_links, refusing_rename;
        rlim_t size_limit;        // as a full disk would stop the write
        const char* failing_sync;  // as a failing disk would stop the flush
        const char* message;
        int earlier_logs = 0;      // of the same minute, there before
    };
    const row rows[] = {
        {"file too large", true, true, 40, "", "histoy log 05-03-2021 14-07.txt: File too large"},
        {"file too large, no hard links", false, true, 40, "", "histoy log 05-03-2021 14-07.txt: File too large"},
        {"file too large, nothing refuses", false, false, 40, "", "histoy log 05-03-2021 14-07.txt: File too large"},
        // The fallback writes under the log's name itself: a failure must take the name away again.
        {"disk error under the log's name", false, false, RLIM_INFINITY, "histoy log",
         "histoy log 05-03-2021 14-07.txt: Input/output error"},
        // Four logs of that minute there: the failure names the file it was for, not an earlier log.
        {"file too large after four of that minute", true, true, 40, "",
         "histoy log 05-03-2021 14-07 (5).txt: File too large", 4},
        {"file too large after four, nothing refuses", false, false, 40, "",
         "histoy log 05-03-2021 14-07 (5).txt: File too large", 4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        temp_folder folder;
        // Saved before the faults are set, so these succeed. Four of them take the plain name and
        // (2) to (4), which leaves (5) for the failing one.
        for (int n = 1; n <= r.earlier_logs; ++n) {
            save_history_log(folder.path(), at(2021, 3, 5, 14, 7), {});
        }
        const std::vector<std::string> earlier = folder.names();
        simulated_file_system simulated(r.hard_links, r.refusing_rename);
        faults().failing_sync_prefix = r.failing_sync;
        std::string message;
        {
            // Lasts to the end of this block, so the limit is lifted before anything below is
            // checked.
            file_size_limit full_disk(r.size_limit);
            try {
                // Three lines of 33 bytes are 99 bytes, so a limit of 40 stops the write in the
                // second line.
                save_history_log(folder.path(), at(2021, 3, 5, 14, 7), {lockout, lockout, lockout});
            } catch (const log_write_error& e) {
                message = e.what();
            }
        }
        EXPECT_EQ(message, r.message);
        // The same names as before: the failed log is gone, under its own name or a temporary one,
        // and the earlier ones remain.
        EXPECT_EQ(folder.names(), earlier);
    }
}

TEST(HistoryLogStore, ADumpEndedBySignalLeavesNoFile) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        temp_folder folder;
        // The child has its own copy of the faults, so what it sets does not reach the parent's
        // later tests.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Killed with the whole text written, just before it would get its name.
            faults().signal_when_naming = signal;
            save_history_log(folder.path(), at(2021, 3, 5, 14, 7), {lockout});
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Had the save outlived the signal, the child would have left through _exit with 0 and not
        // count as killed.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_TRUE(folder.names().empty());
    }
}

#endif
