// SPDX-License-Identifier: MIT
// The history log reader against hand-written logs and the writer's own output.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <fstream>
#include <future>
#include <random>
#include <sstream>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "test_support/file_system_faults.hpp"
#endif

#include "ardfunc/history_file.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "ardfunc/history_record.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/wire_values.hpp"
#include "example_log.hpp"
#include "log_pieces.hpp"
#include "test_support/temp_folder.hpp"

using namespace ardfunc;
using test_logs::example_log;

namespace {

// An entry as one line of text, so that tables of cases stay readable.
std::string describe(const history_entry& e) {
    // The result reads like "L1 #1 1,2,3,4,5 watered pod 2 150": the line in the file, the number
    // in the log, the five stamp values, the event's name and then its own values.
    std::string s = "L" + std::to_string(e.line) + " #" + std::to_string(e.number) + " ";
    for (std::size_t i = 0; i < 5; ++i) s += std::to_string(e.stamp[i]) + (i < 4 ? "," : " ");
    s += history_event_name(e.event);
    // Only the members that belong to the event are printed; a value put into another event's
    // member would go unseen here and is caught where whole entries are compared.
    switch (e.event) {
        case history_event::lockout: s += " " + std::to_string(e.lockout); break;
        case history_event::watered: s += " pod " + std::to_string(e.pod) + " " + std::to_string(e.water_ml); break;
        case history_event::watering_failed: s += " pod " + std::to_string(e.pod); break;
        case history_event::slave_sensors:
            // Temperatures and humidity go through the log's own number format, so a case can
            // state them as they stand in the log, "nan" included.
            s += " slave " + std::to_string(e.slave) + " " + std::to_string(e.light_lux) + " " +
                 history_float_text(e.air_temperature_c) + " " + history_float_text(e.air_humidity_percent);
            break;
        case history_event::pod_sensors:
            s += " pod " + std::to_string(e.pod) + " " + history_float_text(e.soil_temperature_c) + " " +
                 std::to_string(e.soil_moisture);
            break;
        case history_event::unknown:
            // Type and data are optional: an unknown event of an older log has neither and gives a
            // bare "unknown", while today's gives "unknown 9: 0 0 ...".
            if (e.unknown_type) s += " " + std::to_string(*e.unknown_type) + ":";
            if (e.unknown_data) {
                for (int b : *e.unknown_data) s += " " + std::to_string(b);
            }
            break;
    }
    return s;
}

std::vector<std::string> describe_all(const history_log_contents& c) {
    std::vector<std::string> out;
    for (const auto& e : c.entries) out.push_back(describe(e));
    return out;
}

}  // namespace

TEST(HistoryLogReader, ReadsEveryFormTheWritersProduced) {
    struct row {
        const char* what;
        std::string text;
        std::vector<std::string> entries;
        std::string unread;
    };
    const row rows[] = {
        {"empty file", "", {}, ""},
        {"today's example",
         example_log,
         {"L1 #1 1,2,3,4,5 watered pod 2 150", "L2 #2 1,2,3,4,6 slave sensors slave 1 200 21.5 40.25",
          "L3 #3 1,2,3,4,7 unknown 9: 0 0 0 0 0 0 0 0 0 0", "L4 #4 1,2,3,4,8 watering failed pod 0"},
         ""},
        {"every other sentence, LF only",
         "7 31-12-20 23:59  LOCKOUT ISSUED: 7.\n"
         "8 1-1-1 1:1  SENSORS OF POD 5: SOIL TEMPERATURE: 23.57 C, SOIL MOIST: 528.\n",
         {"L1 #7 31,12,20,23,59 lockout 7", "L2 #8 1,1,1,1,1 pod sensors pod 5 23.57 528"},
         ""},
        {"float forms",
         "1 0-0-0 0:0  SENSORS OF SLAVE 0: LIGHT: 0 LUX, AIR TEMPERATURE: -0.0 C, AIR HUMIDITY: nan %.\r\n"
         "2 0-0-0 0:0  SENSORS OF SLAVE 0: LIGHT: 0 LUX, AIR TEMPERATURE: inf C, AIR HUMIDITY: -inf %.\r\n"
         "3 0-0-0 0:0  SENSORS OF POD 0: SOIL TEMPERATURE: 1.0000000272564224e+16 C, SOIL MOIST: 0.\r\n"
         "4 0-0-0 0:0  SENSORS OF POD 0: SOIL TEMPERATURE: -1e+16 C, SOIL MOIST: 65535.\r\n",
         {"L1 #1 0,0,0,0,0 slave sensors slave 0 0 -0.0 nan", "L2 #2 0,0,0,0,0 slave sensors slave 0 0 inf -inf",
          "L3 #3 0,0,0,0,0 pod sensors pod 0 1.0000000272564224e+16 0",
          "L4 #4 0,0,0,0,0 pod sensors pod 0 -1e+16 65535"},
         ""},
        {"older log: unknown records ran into the next line, the last one without a line end",
         "3 1-2-3 4:7 4 1-2-3 4:8  WATERING OF POD 0 HAS FAILED.\r\n"
         "5 1-2-3 4:9 6 1-2-3 4:10 7 9-9-9 9:9 ",
         {"L1 #3 1,2,3,4,7 unknown", "L1 #4 1,2,3,4,8 watering failed pod 0", "L2 #5 1,2,3,4,9 unknown",
          "L2 #6 1,2,3,4,10 unknown", "L2 #7 9,9,9,9,9 unknown"},
         ""},
        {"garbage lines are named and skipped; blank lines are not faults",
         "hello\r\n"
         "\r\n"
         "1 1-2-3 4:5  WATERED POD 2 WITH 150 mL OF WATER\r\n"     // no full stop
         "2 1-2-3 4:5  WATERED POD 2 WITH 150 mL OF WATER. \r\n"   // trailing blank
         "3 1-2-3 4:5  WATERED POD 256 WITH 150 mL OF WATER.\r\n"  // not a byte
         "4 1-2-3 4:5  SENSORS OF POD 1: SOIL TEMPERATURE: 2x C, SOIL MOIST: 1.\r\n"
         "5 1-2-3 4:5  UNKNOWN EVENT 9, DATA: 0 0 0.\r\n"
         "6 1-2-3 4:5 x\r\n"
         "7 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n"
         "8 1-2-3 4:9 9 1-2-3  WATERING OF POD 0 HAS FAILED.\r\n",  // the run-on entry before the fault stays
         {"L9 #7 1,2,3,4,5 lockout 1", "L10 #8 1,2,3,4,9 unknown"},
         "lines not read: 1, 3, 4 and 5 more"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const history_log_contents got = read_history_log(r.text);
        // Entries are compared as text, so that a failure prints lines that can be read beside the
        // log.
        EXPECT_EQ(describe_all(got), r.entries);
        EXPECT_EQ(got.unreadable_lines.text(), r.unread);
    }
}

TEST(HistoryLogReader, EachFaultyLineIsTheOneNamed) {
    const std::string before = "1 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n";
    const std::string after = "3 1-2-3 4:6  LOCKOUT ISSUED: 2.\r\n";
    struct row {
        const char* line;
        std::size_t entries;  // the two around it, and any before the fault on its line
    };
    const row rows[] = {
        {"hello", 2},
        {"2 1-2-3 4:5  WATERED POD 2 WITH 150 mL OF WATER", 2},
        {"2 1-2-3 4:5  WATERED POD 2 WITH 150 mL OF WATER. ", 2},
        {"2 1-2-3 4:5  WATERED POD 256 WITH 150 mL OF WATER.", 2},
        {"2 1-2-3 4:5  SENSORS OF POD 1: SOIL TEMPERATURE: 2x C, SOIL MOIST: 1.", 2},
        {"2 1-2-3 4:5  UNKNOWN EVENT 9, DATA: 0 0 0.", 2},
        {"2 1-2-3 4:5 x", 2},
        {"2 1-2-3 4:9 9 1-2-3  WATERING OF POD 0 HAS FAILED.", 3},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        const history_log_contents got = read_history_log(before + r.line + "\r\n" + after);
        EXPECT_EQ(got.entries.size(), r.entries);
        EXPECT_EQ(got.unreadable_lines.text(), "line not read: 2");
    }
}

TEST(HistoryLogReader, UnreadLinesNameTheFirstFewAndCountTheRest) {
    struct row {
        std::vector<std::size_t> lines;
        std::string text;
    };
    const row rows[] = {
        {{}, ""},
        {{3}, "line not read: 3"},
        {{3, 4}, "lines not read: 3 and 4"},
        {{3, 4, 9}, "lines not read: 3, 4 and 9"},
        {{3, 4, 9, 1200}, "lines not read: 3, 4, 9 and 1 more"},
        {{1234567, 1234568, 1234569, 1234570}, "lines not read: 1234567, 1234568, 1234569 and 1 more"},
    };
    for (const row& r : rows) {
        unread_lines unread;
        for (std::size_t line : r.lines) unread.add(line);
        EXPECT_EQ(unread.text(), r.text);
        EXPECT_EQ(unread.count(), r.lines.size());
    }
    // Counts of every length of digits, grouped by thousands, no group empty.
    for (const std::size_t more : {std::size_t{999}, std::size_t{1000}, std::size_t{999'999}}) {
        unread_lines unread;
        // The first three lines are named, so 3 + more lines leave exactly that many more to be
        // counted.
        for (std::size_t line = 1; line <= 3 + more; ++line) unread.add(line);
        EXPECT_EQ(unread.text(), "lines not read: 1, 2, 3 and " + grouped_by_thousands(more) + " more");
    }
    struct grouped {
        std::size_t n;
        const char* text;
    };
    // A comma goes before each full group of three digits from the right, if a digit stands before
    // it: 999 has none, 1000 has one.
    for (const grouped& g : {grouped{0, "0"}, grouped{7, "7"}, grouped{999, "999"}, grouped{1000, "1,000"},
                             grouped{65'536, "65,536"}, grouped{999'999, "999,999"}, grouped{1'000'000, "1,000,000"},
                             grouped{4'999'997, "4,999,997"}}) {
        EXPECT_EQ(grouped_by_thousands(g.n), g.text);
    }
    // Five million lines cost what three do.
    unread_lines many;
    many.add(3);
    many.add(4);
    for (std::size_t line = 9; line < 9 + 4'999'998; ++line) many.add(line);
    EXPECT_EQ(many.text(), "lines not read: 3, 4, 9 and 4,999,997 more");
    // Room for no more than four numbers, so the lines that are not named can only be counted, not
    // kept.
    static_assert(sizeof(unread_lines) <= 4 * sizeof(std::size_t));

    // The lines of a later part, counted from its own first line, follow.
    for (const std::size_t first_part : {0u, 1u, 3u}) {
        SCOPED_TRACE(first_part);
        // The first part fills none, one or all of the three names, so lines of the later part are
        // still named or just counted. With one line before, 1, 102 and 105 are named and 2 more
        // counted.
        unread_lines whole, first, later;
        for (std::size_t line = 1; line <= first_part; ++line) {
            first.add(line);
            whole.add(line);
        }
        for (std::size_t line : {2u, 5u, 6u, 8u}) {
            later.add(line);
            whole.add(100 + line);
        }
        first.add(later, 100);
        EXPECT_EQ(first, whole);
    }
}

TEST(HistoryLogReader, LinesLongerThanAnyLogHoldsAreNotRead) {
    // Counted without the line end, as the first row below shows: a line of this length with CR LF
    // behind it is still read.
    const std::size_t longest = protocol::texts::log_sentences::longest_line;
    const std::string sentence = " 1-2-3 4:5  LOCKOUT ISSUED: 1.";
    // Leading zeros stretch the entry's number to any length without changing it.
    const auto line_of = [&sentence](std::size_t length) {
        // The sentence begins with the blank after the number, and the digit 1 is taken off the
        // length as well, so the result is exactly length bytes. The length must be greater than
        // the sentence's.
        return std::string(length - sentence.size() - 1, '0') + "1" + sentence;
    };
    // The longest line older writers made: a dump's every record an unknown
    // event, each run into the same line, then the longest sentence.
    std::string run_on;
    // Entries 1 to 255 have no sentence and carry the widest stamps; entry 256 ends the line with
    // float values of the greatest size, written out in full. The line must fit the limit, or an
    // old log would lose a whole dump at once.
    for (int k = 1; k < protocol::max_records; ++k) run_on += std::to_string(k) + " 255-255-255 255:255 ";
    run_on += "256 255-255-255 255:255  SENSORS OF SLAVE 255: LIGHT: 255 LUX, AIR TEMPERATURE: "
              "-3.4028234663852886e+38 C, AIR HUMIDITY: -3.4028234663852886e+38 %.";
    struct row {
        const char* what;
        std::string text;
        std::size_t entries;
        std::string unread;
    };
    const row rows[] = {
        {"at the limit, CR LF not counted", line_of(longest) + "\r\n", 1, ""},
        {"one byte over the limit", line_of(longest + 1) + "\r\n", 0, "line not read: 1"},
        {"over the limit, without a line end, after a good line", "1 1-2-3 4:5  LOCKOUT ISSUED: 1.\n" + line_of(longest + 1), 1,
         "line not read: 2"},
        {"the longest line older writers made", run_on + "\r\n", static_cast<std::size_t>(protocol::max_records), ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        const history_log_contents got = read_history_log(r.text);
        // An overlong line gives no entry at all, even though it would be a good one but for its
        // length.
        EXPECT_EQ(got.entries.size(), r.entries);
        EXPECT_EQ(got.unreadable_lines.text(), r.unread);
    }
}

TEST(HistoryLogReader, ReservesNothingForLinesThatCannotBeEntries) {
    // A few megabytes show the reservation; one entry per line end would be
    // about 150 bytes per byte of input.
    struct row {
        const char* what;
        std::string line;
        // Blank lines are skipped without being named; the other two kinds are counted as unread.
        bool unreadable;
    };
    const row rows[] = {
        {"LF", "\n", false},
        {"CR LF", "\r\n", false},
        {"blanks and tabs", " \t \r\n", false},
        {"too short to be an entry", "1 1-1-1 1:1\n", true},
        {"no digit first", "x 1-2-3 4:5  LOCKOUT ISSUED: 1.\n", true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string text;
        while (text.size() < (4u << 20)) text += r.line;
        const history_log_contents got = read_history_log(text);
        EXPECT_TRUE(got.entries.empty());
        // Capacity and not size, since the point is memory set aside from a guess at the number of
        // lines; 4 MB of bare LF is over four million of them.
        EXPECT_LT(got.entries.capacity(), 16u);
        // The text is whole copies of one line, so the division gives their number without a rest.
        EXPECT_EQ(got.unreadable_lines.count(), r.unreadable ? text.size() / r.line.size() : 0u);
    }
}

TEST(HistoryLogReader, RandomRecordsReadBackAsWritten) {
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> byte_value(0, 255);
    std::vector<history_record> records(3000);
    for (auto& r : records) {
        for (auto& b : r) b = static_cast<byte>(byte_value(rng));
        // A type drawn from 256 values would rarely be a known one. About 200 records in 256 get a
        // type from 0 to 4 instead; the rest keep their random type, which is mostly unknown.
        if (byte_value(rng) < 200) r[5] = static_cast<byte>(byte_value(rng) % 5);
    }
    std::ostringstream out(std::ios::binary);
    wirte_history_file(out, records);
    const history_log_contents got = read_history_log(out.str());

    EXPECT_TRUE(got.unreadable_lines.empty());
    ASSERT_EQ(got.entries.size(), records.size());
    // Floats are compared as the log prints them: the log rounds to hundredths, and a NaN does not
    // equal itself.
    auto float_at = [](const history_record& r, std::size_t i) {
        return history_float_text(byte_to_float({r[i], r[i + 1], r[i + 2], r[i + 3]}));
    };
    for (std::size_t k = 0; k < records.size(); ++k) {
        const history_record& r = records[k];
        const history_entry& e = got.entries[k];
        SCOPED_TRACE("record " + std::to_string(k + 1) + ": " + describe(e));
        // Each record gives one line, so line and number are both the record's place counted from
        // 1.
        EXPECT_EQ(e.number, static_cast<long long>(k + 1));
        EXPECT_EQ(e.line, k + 1);
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(e.stamp[i], r[i]);
        switch (r[5]) {
            case 0:
                EXPECT_EQ(e.event, history_event::lockout);
                EXPECT_EQ(e.lockout, r[6]);
                break;
            case 1:
                EXPECT_EQ(e.event, history_event::watered);
                EXPECT_EQ(e.pod, r[6]);
                EXPECT_EQ(e.water_ml, int_recalc(r[7], r[8]));
                break;
            case 2:
                EXPECT_EQ(e.event, history_event::watering_failed);
                EXPECT_EQ(e.pod, r[6]);
                break;
            case 3:
                EXPECT_EQ(e.event, history_event::slave_sensors);
                EXPECT_EQ(e.slave, r[6]);
                // Where a value sits depends on the type: a slave's sensors have a one-byte light
                // at 7, so the floats begin at 8 and 12, while a pod's float begins at 7 and its
                // moisture at 11.
                EXPECT_EQ(e.light_lux, r[7]);
                EXPECT_EQ(history_float_text(e.air_temperature_c), float_at(r, 8));
                EXPECT_EQ(history_float_text(e.air_humidity_percent), float_at(r, 12));
                break;
            case 4:
                EXPECT_EQ(e.event, history_event::pod_sensors);
                EXPECT_EQ(e.pod, r[6]);
                EXPECT_EQ(history_float_text(e.soil_temperature_c), float_at(r, 7));
                EXPECT_EQ(e.soil_moisture, int_recalc(r[11], r[12]));
                break;
            default:
                EXPECT_EQ(e.event, history_event::unknown);
                EXPECT_EQ(e.unknown_type, r[5]);
                ASSERT_TRUE(e.unknown_data.has_value());
                // The bytes 6 to 15 of the record, which is everything after the type.
                for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ((*e.unknown_data)[i], r[6 + i]);
        }
    }
}

// Rows shorter than a record are filled up with zeros. In the second one {44, 1} is 44 + 1 × 256 =
// 300 mL, and in the fifth {0, 0, 188, 65} is 23.5.
TEST(HistoryLogReader, ReadsBackTheEntriesTheDecoderGives) {
    // Floats of whole hundredths, which the log prints exactly.
    const std::vector<history_record> records = {
        {1, 2, 3, 4, 5, 0, 9},
        {1, 2, 3, 4, 6, 1, 2, 44, 1},
        {1, 2, 3, 4, 7, 2, 3},
        {1, 2, 3, 4, 8, 3, 1, 200, 0, 0, 172, 65, 0, 0, 33, 66},
        {1, 2, 3, 4, 9, 4, 5, 0, 0, 188, 65, 16, 2},
        {31, 12, 99, 23, 59, 77, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
    };
    std::ostringstream out(std::ios::binary);
    wirte_history_file(out, records);
    const history_log_contents got = read_history_log(out.str());
    ASSERT_EQ(got.entries.size(), records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        history_entry expected = decode_history_record(records[k]);
        // A record knows neither its line nor its number, so the test adds them before whole
        // entries are compared. That comparison works only because no value here loses digits in
        // the log or is a NaN.
        expected.line = k + 1;
        expected.number = static_cast<long long>(k + 1);
        EXPECT_EQ(got.entries[k], expected) << describe(got.entries[k]);
    }
}

TEST(HistoryLogReader, LoadsFilesAndNamesThoseItCannot) {
    test_support::temp_folder folder;
    const auto path = folder.path() / "histoy log 01-02-2026 10-00.txt";
    // The unnamed stream closes the file at the end of the statement, so the whole text is there
    // when the loader opens it.
    std::ofstream(path, std::ios::binary) << example_log;
    const loaded_log log = load_history_log(path);
    EXPECT_EQ(log.read_error, "");
    EXPECT_EQ(log.contents.entries.size(), 4u);

    // Errors come back in read_error with the full path in front, not as exceptions, and with no
    // entries.
    const loaded_log missing = load_history_log(folder.path() / "nope.txt");
    EXPECT_EQ(missing.read_error, (folder.path() / "nope.txt").string() + ": No such file or directory");
    EXPECT_TRUE(missing.contents.entries.empty());
    EXPECT_EQ(load_history_log(folder.path()).read_error, folder.path().string() + ": is a folder");
}

#ifndef _WIN32
TEST(HistoryLogReader, RefusesWhatIsNotARegularFileWithoutOpeningIt) {
    test_support::temp_folder folder;
    const auto log = folder.path() / "log.txt";
    std::ofstream(log, std::ios::binary) << example_log;
    const auto fifo = folder.path() / "fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A link to a regular file is read like the file, while a link to a FIFO is refused: what
    // counts is what the path leads to.
    const auto link = folder.path() / "link.txt";
    std::filesystem::create_symlink(log, link);
    const auto fifo_link = folder.path() / "fifo link.txt";
    std::filesystem::create_symlink(fifo, fifo_link);
    // A log that another program swaps for a FIFO between the loader's look and its open.
    const auto swapped = folder.path() / "swapped.txt";
    struct row {
        std::filesystem::path path;
        std::string read_error;
        std::size_t entries;
    };
    const row rows[] = {
        {fifo, fifo.string() + ": not a regular file", 0},
        {fifo_link, fifo_link.string() + ": not a regular file", 0},
        {"/dev/null", "/dev/null: not a regular file", 0},
        {swapped, swapped.string() + ": not a regular file", 0},
        {link, "", 4},
    };
    test_support::simulated_file_system disk(true, true);
    for (const row& r : rows) {
        SCOPED_TRACE(r.path.string());
        // Written as a regular log again each round: in the row for this path the loader must see
        // a log when it looks and a FIFO when it opens.
        std::filesystem::remove(swapped);
        std::ofstream(swapped, std::ios::binary) << example_log;
        test_support::faults().fifo_after_look_prefix = "swapped";
        // Opening a FIFO waits for a writer: if the loader opens it so, a
        // writer is sent long after it should have ended, so that the test
        // ends, failed.
        auto loading = std::async(std::launch::async, [&r] { return load_history_log(r.path); });
        // The loading runs in its own thread, so that this one can limit the wait. It holds the
        // row by reference, which is sound because get() below ends the loading before the loop
        // moves on.
        if (loading.wait_for(std::chrono::seconds(30)) == std::future_status::timeout) {
            // Records the failure without leaving the test: the loader's thread must still be
            // freed and waited for.
            ADD_FAILURE() << "the loader opened it and waits";
            ::close(::open(r.path.c_str(), O_WRONLY));
        }
        const loaded_log got = loading.get();
        EXPECT_EQ(got.read_error, r.read_error);
        EXPECT_EQ(got.contents.entries.size(), r.entries);
    }
}

TEST(HistoryLogReader, AFileCutShortWhileItIsReadIsNamedAndWhatWasReadKept) {
    test_support::temp_folder folder;
    std::string text;
    // The lines are numbered, so each one differs and a missing or repeated line would show in the
    // comparison.
    for (int n = 1; text.size() < (3u << 20); ++n) text += std::to_string(n) + " 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n";
    const auto path = folder.path() / "cut.txt";
    const history_log_contents whole = read_history_log(text);

    test_support::simulated_file_system disk(true, true);
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "cut at 1 MB while read" : "read whole");
        // Written afresh in both rounds, since the first one may leave the file cut.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        test_support::faults().cut_short_prefix = cut ? "cut" : "";
        // The cut comes at byte 1,048,576; the file is about three times as long.
        test_support::faults().failing_read_from = 1 << 20;
        const loaded_log loaded = load_history_log(path);
        EXPECT_EQ(loaded.read_error, cut ? path.string() + ": cut short while it was read" : "");
        if (cut) {
            // Lines here are at most 37 bytes with CR LF, so a megabyte holds more than 1,048,576
            // / 40 = 26,214 of them. The upper bound shows that reading stopped well before the
            // end.
            ASSERT_GE(loaded.contents.entries.size(), (1u << 20) / 40);
            ASSERT_LT(loaded.contents.entries.size(), whole.entries.size() / 2);
            // The entries kept are the first ones of the whole, in order. The upper bound above
            // also keeps the comparison inside both ranges.
            EXPECT_TRUE(std::equal(loaded.contents.entries.begin(), loaded.contents.entries.end(), whole.entries.begin()));
        } else {
            EXPECT_EQ(loaded.contents.entries, whole.entries);
        }
    }
}
#endif

TEST(HistoryLogReader, HandsOutWhatItReadsOneEntryAtATime) {
    const std::string text = std::string(example_log) +
                             "not a record\r\n"
                             "7 1-2-3 4:5 8 1-2-3 4:6  LOCKOUT ISSUED: 2.\r\n"
                             "9 1-2-3 4:7  WATERED POD x\r\n";
    const history_log_contents whole = read_history_log(text);
    std::vector<history_entry> handed;
    const unread_lines unread = for_each_history_entry(text, [&handed](const history_entry& e) {
        handed.push_back(e);
        return true;
    });
    EXPECT_EQ(handed, whole.entries);
    EXPECT_EQ(unread.text(), "lines not read: 5 and 7");

    // Told to stop, it reads no further, not even the rest of that line.
    handed.clear();
    const unread_lines before_stop = for_each_history_entry(text, [&handed](const history_entry& e) {
        handed.push_back(e);
        return e.number != 7;
    });
    ASSERT_EQ(handed.size(), whole.entries.size() - 1);
    EXPECT_EQ(handed.back().number, 7);
    EXPECT_EQ(before_stop.text(), "line not read: 5");
}

TEST(HistoryLogReader, ReadsTheSameInPiecesWhereverTheyAreCut) {
    const std::size_t longest = protocol::texts::log_sentences::longest_line;
    const std::string good = "1 1-2-3 4:5  LOCKOUT ISSUED: 1.";
    // Leading zeros stretch an entry to any length without changing it.
    const auto entry_of = [&good](std::size_t length) { return std::string(length - good.size(), '0') + good; };
    std::ostringstream written(std::ios::binary);
    std::mt19937 random(21);
    // Every event, over many lines; no more, since each is read a byte at a time too.
    std::vector<history_record> records(150);
    for (auto& r : records) {
        // Keeps the low eight bits of each draw, so types run from 0 to 255 and unknown events are
        // common.
        for (auto& b : r) b = static_cast<std::uint8_t>(random());
    }
    wirte_history_file(written, records);
    struct row {
        const char* what;
        std::string text;
    };
    // The last two rows end without LF, where a reader in pieces learns that the line is over only
    // from the end of the input.
    const row rows[] = {
        {"the writer's output", written.str()},
        {"faults, blanks, run-on entries, no line end at the end",
         "hello\r\n\r\n \t\n" + std::string(example_log) + "8 1-2-3 4:9 9 1-2-3 4:9  WATERED POD 2 WITH 150 mL OF WATER.\n"
                                                           "6 1-2-3 4:5 x\r\n5 1-2-3 4:9 6 1-2-3 4:10 "},
        {"lines at the limit and over it, CR LF and LF, blank and not",
         entry_of(longest) + "\r\n" + good + "\n" + entry_of(longest + 1) + "\r\n" + good + "\r\n" +
             std::string(3 * longest, ' ') + "\r\n" + entry_of(longest) + "\n" + std::string(longest + 1, '\t') + "x\n" +
             good + "\n" + entry_of(longest + 1) + "\r" + entry_of(longest)},
        {"ends in an overlong blank line", good + "\n" + std::string(2 * longest, ' ') + "\r"},
        {"ends in a line at the limit and its CR", good + "\n" + entry_of(longest) + "\r"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The reading of the whole text at once is the measure; pieces must give the same entries
        // and the same unread lines.
        const history_log_contents whole = read_history_log(r.text);
        // Pieces of every size from one byte to more than the buffer holds.
        for (const std::size_t largest : {std::size_t{1}, std::size_t{7}, std::size_t{300}, longest / 3, 4 * longest}) {
            SCOPED_TRACE(largest);
            ardfunc_tests::log_pieces read(r.text, largest, random);
            std::vector<history_entry> handed;
            const unread_lines unread = for_each_history_entry_in_pieces(read, [&handed](const history_entry& e) {
                handed.push_back(e);
                return true;
            });
            EXPECT_EQ(handed, whole.entries);
            EXPECT_EQ(unread.text(), whole.unreadable_lines.text());
        }
    }
}

TEST(HistoryLogReader, ReadsFilesInPiecesAsItLoadsThem) {
    test_support::temp_folder folder;
    const auto path = folder.path() / "histoy log 01-02-2026 10-00.txt";
    std::ofstream(path, std::ios::binary) << example_log << "hello\r\n" << example_log;
    const loaded_log loaded = load_history_log(path);
    std::vector<history_entry> handed;
    // Used for both the good file and the refused paths, so handed is emptied before each refused
    // one.
    const auto keep = [&handed](const history_entry& e) {
        handed.push_back(e);
        return true;
    };
    const log_file_reading read = for_each_history_entry_in_file(path, keep);
    EXPECT_EQ(read.read_error, "");
    EXPECT_EQ(handed, loaded.contents.entries);
    EXPECT_EQ(read.unreadable_lines.text(), "line not read: 5");

    for (const auto& refused : {folder.path() / "nope.txt", folder.path()}) {
        handed.clear();
        const log_file_reading got = for_each_history_entry_in_file(refused, keep);
        // Both ways of reading must refuse with the same words, whichever of them a caller uses.
        EXPECT_EQ(got.read_error, load_history_log(refused).read_error);
        EXPECT_TRUE(handed.empty());
    }
}

#ifndef _WIN32
TEST(HistoryLogReader, AReadErrorNamesTheFileAndKeepsWhatWasRead) {
    test_support::temp_folder folder;
    // About 3 MB; the stick is pulled after the first.
    std::string text;
    for (int n = 1; text.size() < (3u << 20); ++n) text += std::to_string(n) + " 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n";
    const auto path = folder.path() / "pulled.txt";
    std::ofstream(path, std::ios::binary) << text;
    const history_log_contents whole = read_history_log(text);

    test_support::simulated_file_system disk(true, true);
    test_support::faults().failing_read_prefix = "pulled";
    // Reads fail from byte 1,048,576 on, about a third into the file.
    test_support::faults().failing_read_from = 1 << 20;
    struct row {
        std::filesystem::path path;
        bool partly_read;
    };
    // The kernel's own: its memory cannot be read at its first address.
    for (const row& r : {row{path, true}, row{"/proc/self/mem", false}}) {
        SCOPED_TRACE(r.path.string());
        const std::string reason = r.path.string() + ": Input/output error";
        // The file under /proc passes as a regular one, so it is opened and the error comes from
        // the first read.
        const loaded_log loaded = load_history_log(r.path);
        EXPECT_EQ(loaded.read_error, reason);
        std::vector<history_entry> handed;
        const log_file_reading reading = for_each_history_entry_in_file(r.path, [&handed](const history_entry& e) {
            handed.push_back(e);
            return true;
        });
        EXPECT_EQ(reading.read_error, reason);
        // What was read before the error is handed out one by one, just as the loader keeps it.
        EXPECT_EQ(handed, loaded.contents.entries);
        if (r.partly_read) {
            // Every line of the first megabyte, and none past what was read.
            ASSERT_GE(loaded.contents.entries.size(), (1u << 20) / 40);
            ASSERT_LT(loaded.contents.entries.size(), whole.entries.size() / 2);
            // A beginning of the whole, in order: the line the error broke off must not turn up as
            // another entry.
            EXPECT_TRUE(std::equal(loaded.contents.entries.begin(), loaded.contents.entries.end(), whole.entries.begin()));
        } else {
            EXPECT_TRUE(loaded.contents.entries.empty());
        }
    }
}
#endif
