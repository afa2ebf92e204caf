/*
 * Pins the exact text of a history log and the way it is stored. The rendering tests compare whole
 * outputs, line ends included; the storage tests save into a temporary folder and look at names,
 * contents and leftovers. One test lowers a limit of the whole process and has to put it back
 * before it judges the result.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <limits>
#include <sstream>

#include "ardfunc/history_file.hpp"
#include "ardfunc/history_log_store.hpp"
#include "support/temp_folder.hpp"

using namespace ardfunc;
using namespace test_support;

namespace {

// Binary mode matches save_history_log, so the compared text is what would reach the file.
std::string render(const std::vector<history_record>& data) {
    std::ostringstream out(std::ios::binary);
    wirte_history_file(out, data);
    return out.str();
}

// std::tm counts years from 1900 and months from 0, so at(2021, 3, 5, 14, 7) stores tm_year 121
// and tm_mon 2.
std::tm at(int year, int month, int day, int hour, int minute) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

}  // namespace

TEST(HistoryFile, TheDocumentedExampleByteForByte) {
    // Bytes 0 to 4 are date and time, byte 5 selects the sentence and the rest is its data. In the
    // second record the bytes 0, 0, 172, 65 are the single 0x41AC0000 with its lowest byte first,
    // which is 21.5; 0, 0, 33, 66 is 40.25 in the same way.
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
    // Multi-byte values have their lowest byte first: 232, 3 is 3 * 256 + 232 = 1000 mL, and 16, 2
    // is 2 * 256 + 16 = 528. The fifth row holds a NaN of each sign, and both must print as plain
    // nan. The two unknown events show that all ten data bytes are listed.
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
    // Each record is rendered alone, so the running number at the start of the line is 1 every
    // time.
    for (const row& r : rows) EXPECT_EQ(render({r.record}), r.text);
    EXPECT_EQ(render({}), "");
}

TEST(HistoryFile, FloatRounding) {
    const double inf = std::numeric_limits<double>::infinity();
    struct row { double value; const char* text; };
    // Two decimals at most, with a trailing zero dropped but one decimal kept, and the sign of a
    // zero preserved. 2.675 and 1.005 look like ties, but their doubles lie just below, so they
    // round down. 9999999999999998 is the last double before 1e16, where the text changes to
    // exponent form.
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

// The name is only as fine as a minute, so two saves within one minute share a stem; the next test
// covers that.
TEST(HistoryLogStore, NameFollowsTheLocalTime) {
    EXPECT_EQ(history_log_stem(at(2021, 3, 5, 14, 7)), "histoy log 05-03-2021 14-07");
}

TEST(HistoryLogStore, ATakenNameIsNeverReplaced) {
    temp_folder folder;
    const std::tm t = at(2021, 3, 5, 14, 7);
    // Only the first save has a record. Had a later, empty save replaced it, the content check
    // below would see an empty file.
    const history_record lockout{1, 2, 3, 4, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto first = save_history_log(folder.path(), t, {lockout});
    const auto second = save_history_log(folder.path(), t, {});
    const auto third = save_history_log(folder.path(), t, {});
    EXPECT_EQ(first.filename(), "histoy log 05-03-2021 14-07.txt");
    EXPECT_EQ(second.filename(), "histoy log 05-03-2021 14-07 (2).txt");
    EXPECT_EQ(third.filename(), "histoy log 05-03-2021 14-07 (3).txt");
    EXPECT_EQ(read_file(first), "1 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n");
    EXPECT_EQ(read_file(second), "");
    EXPECT_EQ(folder.names().size(), 3u);  // no temporary file left behind
}

TEST(HistoryLogStore, AnUnwritableFolderIsAFailureNamingFileAndReason) {
    temp_folder folder;
    const auto missing = folder.path() / "gone";
    // The exception is caught by hand because its text matters: it must name the log the user
    // expects, not the temporary file that could not be created.
    try {
        save_history_log(missing, at(2021, 3, 5, 14, 7), {});
        FAIL() << "no error";
    } catch (const log_write_error& e) {
        EXPECT_STREQ(e.what(), "histoy log 05-03-2021 14-07.txt: No such file or directory");
    }
    EXPECT_TRUE(folder.names().empty());
}

TEST(HistoryLogStore, AFailedWriteLeavesNoFileBehind) {
    temp_folder folder;
    // A file-size limit makes the write fail part way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. Once it is ignored, the write returns EFBIG instead,
    // which is the error this test wants to see.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = old;
    // Only the soft limit drops, so it can be raised again afterwards. One lockout line is 33
    // bytes and the three make 99, so 40 stops the text inside the second line: a first write can
    // take 40 bytes and the next one fails.
    tiny.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const history_record lockout{1, 2, 3, 4, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::string message;
    try {
        save_history_log(folder.path(), at(2021, 3, 5, 14, 7), {lockout, lockout, lockout});
    } catch (const log_write_error& e) {
        message = e.what();
    }
    // The limit is lifted before the expectations run, because it would also cut off test output
    // that goes to a file.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(message, "histoy log 05-03-2021 14-07.txt: File too large");
    EXPECT_TRUE(folder.names().empty());
}
