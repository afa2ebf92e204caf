// SPDX-License-Identifier: MIT
// History logs as CSV.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/history_file.hpp"
#include "ardfunc/protocol.hpp"
#include "example_log.hpp"
#include "log_pieces.hpp"
#include "test_support/temp_folder.hpp"
#ifndef _WIN32
#include "test_support/file_system_faults.hpp"
#endif

using namespace ardfunc;
using test_logs::example_log;

TEST(HistoryCsv, OneRowPerEntryQuotedWhereNeeded) {
    std::vector<loaded_log> logs(2);
    logs[0].path = "a, \"b\".txt";
    // The file names and contents are set separately, since the contents are read from memory and
    // no such file exists.
    logs[0].contents = read_history_log(example_log);
    logs[1].path = "older.txt";
    // Entry 2 starts on the same line before entry 1 has a sentence. Both get a row: entry 1 as
    // unknown with an empty type, unlike UNKNOWN EVENT 9, which keeps its 9. As 31 February is no
    // date, its date time cell is empty while day, month and year stay as logged.
    logs[1].contents = read_history_log(
        "1 31-2-26 4:7 2 1-3-26 0:0  LOCKOUT ISSUED: 3.\r\n"
        "3 2-3-26 0:0  SENSORS OF POD 4: SOIL TEMPERATURE: -0.0 C, SOIL MOIST: 700.\r\n");
    std::ostringstream out;
    write_history_csv(out, logs);
    // Each row fills the same 22 columns, leaving empty those its event has no value for. Slaves
    // and pods appear twice, as logged and counted from 1: pod 2 is shown as 3. Quotes inside a
    // quoted cell are doubled, and -0.0 keeps its sign.
    EXPECT_EQ(out.str(),
              "file,number,day,month,year,hour,minute,date time,event,type,slave,slave shown,pod,pod shown,lockout,"
              "light (lux),air temperature (C),air humidity (%),soil temperature (C),soil moisture,water (mL),data\r\n"
              "\"a, \"\"b\"\".txt\",1,1,2,3,4,5,2003-02-01T04:05,watered,1,,,2,3,,,,,,,150,\r\n"
              "\"a, \"\"b\"\".txt\",2,1,2,3,4,6,2003-02-01T04:06,slave sensors,3,1,2,,,,200,21.5,40.25,,,,\r\n"
              "\"a, \"\"b\"\".txt\",3,1,2,3,4,7,2003-02-01T04:07,unknown,9,,,,,,,,,,,,0 0 0 0 0 0 0 0 0 0\r\n"
              "\"a, \"\"b\"\".txt\",4,1,2,3,4,8,2003-02-01T04:08,watering failed,2,,,0,1,,,,,,,,\r\n"
              "older.txt,1,31,2,26,4,7,,unknown,,,,,,,,,,,,,\r\n"
              "older.txt,2,1,3,26,0,0,2026-03-01T00:00,lockout,0,,,,,3,,,,,,,\r\n"
              "older.txt,3,2,3,26,0,0,2026-03-02T00:00,pod sensors,4,,,4,5,,,,,-0.0,700,,\r\n");
}

TEST(HistoryCsv, TextCellsAreQuotedAndNeverReadAsFormulas) {
    // Spreadsheets run a cell that begins with one of = + - @ tab CR; a leading
    // ' keeps it text. Numbers are no text cells, negative ones included.
    const char* const lockout = "1 1-2-3 4:5  LOCKOUT ISSUED: 3.\r\n";
    // Starts with a comma because it follows the file cell, the one part that differs between most
    // rows below.
    const std::string lockout_cells = ",1,1,2,3,4,5,2003-02-01T04:05,lockout,0,,,,,3,,,,,,,\r\n";
    struct row {
        std::string path;
        std::string log;
        std::string csv_row;
    };
    // The apostrophe goes in before the quoting, so it stands inside the quotes. Comma, quote and
    // CR bring on quoting, a tab does not. In a=b-c.txt the signs are not at the start, so nothing
    // is added, and the measured values -5.25 and -inf stay bare.
    const row rows[] = {
        {"plain.txt", lockout, "plain.txt" + lockout_cells},
        {"a,b.txt", lockout, "\"a,b.txt\"" + lockout_cells},
        {"=HYPERLINK(\"x\").txt", lockout, "\"'=HYPERLINK(\"\"x\"\").txt\"" + lockout_cells},
        {"+1.txt", lockout, "'+1.txt" + lockout_cells},
        {"-1.txt", lockout, "'-1.txt" + lockout_cells},
        {"@sum.txt", lockout, "'@sum.txt" + lockout_cells},
        {"\tx.txt", lockout, "'\tx.txt" + lockout_cells},
        {"\rx.txt", lockout, "\"'\rx.txt\"" + lockout_cells},
        {"=a,b.txt", lockout, "\"'=a,b.txt\"" + lockout_cells},
        {"a=b-c.txt", lockout, "a=b-c.txt" + lockout_cells},
        {"cold.txt", "1 1-2-3 4:5  SENSORS OF POD 4: SOIL TEMPERATURE: -5.25 C, SOIL MOIST: 700.\r\n",
         "cold.txt,1,1,2,3,4,5,2003-02-01T04:05,pod sensors,4,,,4,5,,,,,-5.25,700,,\r\n"},
        {"frost.txt", "1 1-2-3 4:5  SENSORS OF SLAVE 1: LIGHT: 0 LUX, AIR TEMPERATURE: -inf C, AIR HUMIDITY: -0.5 %.\r\n",
         "frost.txt,1,1,2,3,4,5,2003-02-01T04:05,slave sensors,3,1,2,,,,0,-inf,-0.5,,,,\r\n"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.path);
        std::vector<loaded_log> logs(1);
        logs[0].path = r.path;
        logs[0].contents = read_history_log(r.log);
        std::ostringstream out;
        write_history_csv(out, logs);
        const std::string csv = out.str();
        // Cuts off the header, which ends at the first CRLF. A path with a lone CR in it does not
        // disturb this, as it comes after the header.
        EXPECT_EQ(csv.substr(csv.find("\r\n") + 2), r.csv_row);
    }
}

// Builds the same CSV twice, once from logs held in memory and once entry by entry through
// history_csv_writer, and expects identical bytes.
TEST(HistoryCsv, WrittenAsTheLogsComeItIsTheSameCsv) {
    // Long enough to be handed to the stream in several pieces.
    std::string text;
    // One example log is 250 bytes, so this makes 500,000 bytes and 8,000 entries.
    for (int i = 0; i < 2000; ++i) text += example_log;
    std::vector<loaded_log> logs(2);
    logs[0].path = "a, \"b\".txt";
    logs[0].contents = read_history_log(text);
    logs[1].path = "=second.txt";
    logs[1].contents = read_history_log(example_log);
    std::ostringstream whole;
    write_history_csv(whole, logs);

    std::ostringstream streamed;
    {
        history_csv_writer csv(streamed);
        const std::string_view texts[] = {text, example_log};
        for (std::size_t i = 0; i < logs.size(); ++i) {
            // Must come before the rows of a log: write_row receives no path, so the file cell
            // comes from the log started last.
            csv.start_log(logs[i].path);
            for_each_history_entry(texts[i], [&csv](const history_entry& e) {
                csv.write_row(e);
                // Returning true asks for the next entry.
                return true;
            });
        }
    }  // the rest is handed over as the writer goes
    EXPECT_EQ(streamed.str(), whole.str());
    // Guards the test itself: with a shorter CSV, the comparison above could pass without the
    // output being handed over in several pieces.
    EXPECT_GT(whole.str().size(), 3u * 64 * 1024);
}

TEST(HistoryCsv, NumbersOfEveryLengthAreWrittenAsTheyAre) {
    // Below 1000 and below a million numbers are written from a table; the rest otherwise.
    for (const long long number : {0LL, 9LL, 10LL, 99LL, 100LL, 999LL, 1000LL, 1001LL, 10010LL, 100000LL, 999999LL,
                                   1000000LL, 1234567LL, 999999999999999999LL}) {
        SCOPED_TRACE(number);
        // The date fields are left as they are by default. They come out as zeros, and the date
        // time cell stays empty because day 0 of month 0 is no date.
        history_entry e;
        e.number = number;
        e.event = history_event::watered;
        // The remainders keep pod within a byte and water within two: 1000 gives pod 232, shown as
        // 233, and 1000000 gives 16960 mL.
        e.pod = static_cast<int>(number % 256);
        e.water_ml = static_cast<int>(number % 65536);
        std::ostringstream out;
        {
            history_csv_writer csv(out);
            csv.start_log("log.txt");
            csv.write_row(e);
        }
        const std::string n = std::to_string(number);
        const std::string pod = std::to_string(e.pod), pod_shown = std::to_string(e.pod + 1);
        // The header is cut off first. The empty cell after the five zeros is the date time.
        EXPECT_EQ(out.str().substr(out.str().find("\r\n") + 2),
                  "log.txt," + n + ",0,0,0,0,0,,watered,1,,," + pod + "," + pod_shown + ",,,,,,," +
                      std::to_string(e.water_ml) + ",\r\n");
    }
}

// Checks write_log_text against the slower route of reading the whole log and then writing its
// entries. Rows, unread lines and row count must agree however the bytes arrive, whatever the
// piece size and whether or not workers build the rows.
TEST(HistoryCsv, LogsReadInPiecesGiveTheRowsOfTheirEntries) {
    // Lines as today's writer gives them are written from their text; the
    // others, each one step from such a line, from the entries they read as.
    std::string text =
        "1 1-2-26 4:5  LOCKOUT ISSUED: 3.\r\n"
        "2 1-2-26 4:50  LOCKOUT ISSUED: 3.\n"
        "3 1-2-26 45:5  LOCKOUT ISSUED: 3.\r\n"
        "4 1-2-26 4:5  WATERED POD 0 WITH 65535 mL OF WATER.\r\n"
        "5 1-2-26 4:5  SENSORS OF POD 3: SOIL TEMPERATURE: -0.0 C, SOIL MOIST: 0.\r\n"
        "6 31-2-26 4:5  SENSORS OF SLAVE 255: LIGHT: 255 LUX, AIR TEMPERATURE: 99999999.99 C, AIR HUMIDITY: 0.5 %.\r\n"
        "999999999999999999 255-255-255 255:255  WATERING OF POD 255 HAS FAILED.\r\n"
        "007 1-2-26 4:5  LOCKOUT ISSUED: 3.\r\n"
        "8 01-2-26 4:5  LOCKOUT ISSUED: 3.\r\n"
        "9 1-2-26 4:05  LOCKOUT ISSUED: 03.\r\n"
        "10 1-2-256 4:5  LOCKOUT ISSUED: 3.\r\n"
        "11 1-2-26 4:5  LOCKOUT ISSUED: 256.\r\n"
        "12 1-2-26 4:5  WATERED POD 0 WITH 65536 mL OF WATER.\r\n"
        "1000000000000000000 1-2-26 4:5  LOCKOUT ISSUED: 3.\r\n"
        "14 1-2-26 4:5  SENSORS OF POD 3: SOIL TEMPERATURE: 21.50 C, SOIL MOIST: 0.\r\n"
        "15 1-2-26 4:5  SENSORS OF POD 3: SOIL TEMPERATURE: 007.5 C, SOIL MOIST: 0.\r\n"
        "16 1-2-26 4:5  SENSORS OF POD 3: SOIL TEMPERATURE: 5 C, SOIL MOIST: 0.\r\n"
        "17 1-2-26 4:5  SENSORS OF POD 3: SOIL TEMPERATURE: -0 C, SOIL MOIST: 0.\r\n"
        "18 1-2-26 4:5  SENSORS OF POD 3: SOIL TEMPERATURE: 1e+16 C, SOIL MOIST: 0.\r\n"
        "19 1-2-26 4:5  SENSORS OF SLAVE 0: LIGHT: 1 LUX, AIR TEMPERATURE: nan C, AIR HUMIDITY: -inf %.\r\n"
        "20 1-2-26 4:5  SENSORS OF SLAVE 0: LIGHT: 1 LUX, AIR TEMPERATURE: 1234567890.5 C, AIR HUMIDITY: 1.25 %.\r\n"
        "21 1-2-26 4:5  LOCKOUT ISSUED: 3. \r\n"
        "22 1-2-26 4:5  LOCKOUT ISSUED: 3.\r\r\n"
        "23 1-2-26 4:5 24 1-2-26 4:6  LOCKOUT ISSUED: 3.\r\n"
        "25 1-2-26 4:5  UNKNOWN EVENT 9, DATA: 1 2 3 4 5 6 7 8 9 10.\r\n"
        "26 1-2-2 4:5  LOCKOUT ISSUED: 3.\r\n"
        "27 1-2-26 4:5  LOCKOUT ISSUED: 3.\r\n"
        "28 9-9-256 4:5  LOCKOUT ISSUED: 3.\r\n"
        "29 1-2-26 4:5  LOCKOUT ISSUED: 3.\r\n"
        "\r\n  \r\nhello\r\n"
        "30 1-2-26 4:5  LOCKOUT ISSUED: 3.";
    std::ostringstream written(std::ios::binary);
    // A fixed seed makes the records the same on each run.
    std::mt19937 random(7);
    // Enough records for every event and many pieces of a few dozen bytes or a
    // thousand; no more, since each is read a byte at a time too.
    std::vector<history_record> records(150);
    for (auto& r : records) {
        // About one byte in four is drawn from 0 to 5, so low values, among them the event types 0
        // to 4, turn up far more often than they would by pure chance.
        for (auto& b : r) b = static_cast<std::uint8_t>(random() % 4 == 0 ? random() % 6 : random());
    }
    wirte_history_file(written, records);
    // The hand-written lines end without a line break, so one is added before the records follow
    // again. The log as a whole still ends in an unfinished line, and the hand-written lines are
    // met at two different offsets.
    text = written.str() + text + "\r\n" + written.str() + text;
    // Lines at the longest a log holds and over it, blank and not, the last one unfinished.
    const std::size_t longest = protocol::texts::log_sentences::longest_line;
    const std::string good = "1 1-2-3 4:5  LOCKOUT ISSUED: 1.";
    // Pads with zeros in front of the entry's number, so the line has exactly the wanted length
    // and still reads as number 1. The length must not be below the 31 characters of good, or the
    // subtraction would wrap around.
    const auto entry_of = [&good](std::size_t length) { return std::string(length - good.size(), '0') + good; };
    // Overlong lines alternate with good ones, so a reader that loses its place after one of them
    // would also lose or misnumber the good line that follows.
    const std::string long_lines = entry_of(longest) + "\r\n" + good + "\n" + entry_of(longest + 1) + "\r\n" + good +
                                   "\r\n" + std::string(3 * longest, ' ') + "\r\n" + entry_of(longest) + "\n" +
                                   std::string(longest + 1, '\t') + "x\n" + good + "\n" + entry_of(longest + 1) + "\r";

    // Each piece's rows built on this thread, or on one or two others while
    // the next is read, in pieces of a few dozen bytes, a thousand or the usual size.
    const csv_row_building buildings[] = {{log_piece_size, 0}, {40, 0}, {40, 1}, {37, 2}, {1000, 2}, {log_piece_size, 2}};
    // The last three are edge cases at the end of a log: a blank run and a longest entry that each
    // end in a CR without LF, and an empty log, which must give the header and no rows.
    for (const std::string& log : {text, long_lines, good + "\n" + std::string(2 * longest, ' ') + "\r",
                                   good + "\n" + entry_of(longest) + "\r", std::string()}) {
        SCOPED_TRACE(log.substr(0, 40));
        std::vector<loaded_log> logs(1);
        logs[0].path = "log.txt";
        logs[0].contents = read_history_log(log);
        std::ostringstream whole;
        write_history_csv(whole, logs);
        for (const csv_row_building& building : buildings) {
            // Reads of one byte split each CRLF and each number; a limit of 1 MiB lets a read fill
            // whatever room the writer offers. With five logs and six buildings this makes 120
            // runs.
            for (const std::size_t largest : {std::size_t{1}, std::size_t{7}, std::size_t{300}, std::size_t{1} << 20}) {
                SCOPED_TRACE(testing::Message() << "piece " << building.piece << ", " << building.workers
                                                << " workers, reads of at most " << largest);
                // A new source for each run, since reading uses it up.
                ardfunc_tests::log_pieces read(log, largest, random);
                std::ostringstream streamed;
                // Declared outside the block so that it outlives the writer, which has to be gone
                // before the stream is compared.
                log_rows_written got;
                {
                    history_csv_writer csv(streamed, building);
                    csv.start_log("log.txt");
                    got = csv.write_log_text(read);
                }
                EXPECT_EQ(streamed.str(), whole.str());
                // Equal rows are not enough: a line dropped without being reported would leave the
                // CSV the same.
                EXPECT_EQ(got.unreadable_lines.text(), logs[0].contents.unreadable_lines.text());
                EXPECT_EQ(got.rows, logs[0].contents.entries.size());
                EXPECT_EQ(got.read_error, "");
            }
        }
    }
}

// Writes files straight from disk and compares with load_history_log, including the errors for a
// missing file and for a folder given in place of a file.
TEST(HistoryCsv, LogFilesAreOpenedAndRefusedAsTheyAreLoaded) {
    test_support::temp_folder folder;
    const auto path = folder.path() / "histoy log 01-02-2026 10-00.txt";
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is read. The line hello is one that cannot be read, between two readable logs.
    std::ofstream(path, std::ios::binary) << example_log << "hello\r\n" << example_log;
    const auto other = folder.path() / "=other.txt";
    std::ofstream(other, std::ios::binary) << example_log;
    // The two paths that cannot be read stand between good ones, so the writer has to carry on
    // after a refusal. The first file comes again at the end, where anything left over from
    // earlier logs would show.
    const std::vector<std::filesystem::path> files = {path, folder.path() / "nope.txt", folder.path(), other, path};
    std::vector<loaded_log> loaded;
    for (const auto& file : files) loaded.push_back(load_history_log(file));
    std::ostringstream whole;
    write_history_csv(whole, loaded);
    // One writer for all, its workers kept from one log to the next.
    for (const csv_row_building& building : {csv_row_building{log_piece_size, 0}, csv_row_building{40, 2}}) {
        SCOPED_TRACE(building.workers);
        std::ostringstream streamed;
        {
            history_csv_writer csv(streamed, building);
            for (std::size_t i = 0; i < files.size(); ++i) {
                SCOPED_TRACE(files[i].string());
                const log_rows_written got = csv.write_log_file(files[i]);
                EXPECT_EQ(got.read_error, loaded[i].read_error);
                // The unread lines are compared per file, so the count must start afresh with each
                // log, also when the same file is written a second time.
                EXPECT_EQ(got.unreadable_lines.text(), loaded[i].contents.unreadable_lines.text());
                EXPECT_EQ(got.rows, loaded[i].contents.entries.size());
            }
        }
        EXPECT_EQ(streamed.str(), whole.str());
    }
}

// Takes `room` bytes, then fails every write.
class full_buffer : public std::streambuf {
public:
    explicit full_buffer(std::size_t room) : room_(room) {}
    // Holds what was accepted so far and never grows past room_, so the subtraction in xsputn
    // cannot wrap.
    std::string taken;

protected:
    // Takes as much as still fits and returns that count. With 10 bytes of room left, a write of
    // 64 stores 10 and returns 10; the short count is what makes the stream go bad.
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        const std::size_t put = std::min(static_cast<std::size_t>(size), room_ - taken.size());
        taken.append(data, put);
        return static_cast<std::streamsize>(put);
    }
    // No put area is set up, so single characters arrive here and are refused even while there is
    // room. Only block writes get through.
    int_type overflow(int_type) override { return traits_type::eof(); }

private:
    std::size_t room_;
};

// A full disk in miniature: once the output has failed, reading on would be wasted work, and what
// was accepted before must still be a correct beginning of the CSV.
TEST(HistoryCsv, ReadingStopsSoonAfterTheStreamFails) {
    std::string text;
    // 3,000 times 250 bytes, 750,000 in all, far more than is needed to fill the 100,000 bytes of
    // room below.
    for (int i = 0; i < 3000; ++i) text += example_log;
    std::vector<loaded_log> logs(1);
    logs[0].path = "log.txt";
    logs[0].contents = read_history_log(text);
    std::ostringstream whole;
    write_history_csv(whole, logs);
    for (const csv_row_building& building : {csv_row_building{4096, 0}, csv_row_building{40, 1}, csv_row_building{40, 2}}) {
        SCOPED_TRACE(building.workers);
        full_buffer full(100000);
        std::ostream out(&full);
        // Counts the bytes handed out. The lambda advances it by reference, so it tells afterwards
        // how far the writer has read.
        std::size_t at = 0;
        const auto read = [&](char* into, std::size_t room) {
            // Becomes 0 once the text is used up, which tells the writer that the log has ended.
            const std::size_t size = std::min(room, text.size() - at);
            std::copy_n(text.data() + at, size, into);
            at += size;
            return size;
        };
        {
            history_csv_writer csv(out, building);
            csv.start_log("log.txt");
            csv.write_log_text(read);
            // Checked while the writer still exists: the failure must show during the reading, not
            // first when the rest is handed over at the end.
            EXPECT_FALSE(out);
        }
        // The accepted bytes must be an exact prefix, so with workers too the pieces go out in the
        // order of the log, without gaps.
        EXPECT_EQ(full.taken, whole.str().substr(0, full.taken.size()));
        // Less than 375,000 bytes may have been read. The limit leaves room for pieces already
        // read ahead when the failure is noticed.
        EXPECT_LT(at, text.size() / 2);
    }
}

#ifndef _WIN32
TEST(HistoryCsv, AReadErrorEndsTheLogsRowsAndTheNextLogIsWritten) {
    test_support::temp_folder folder;
    std::string text;
    // Consecutive numbers make the entries distinct, so a missing or repeated one changes the CSV.
    // The text runs past 3 MiB, well beyond the point where reading fails.
    for (int n = 1; text.size() < (3u << 20); ++n) text += std::to_string(n) + " 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n";
    const auto pulled = folder.path() / "pulled.txt";
    std::ofstream(pulled, std::ios::binary) << text;
    const auto next = folder.path() / "next.txt";
    std::ofstream(next, std::ios::binary) << example_log;

    test_support::simulated_file_system disk(true, true);
    // The prefix matches pulled.txt and not next.txt, so the second log reads normally. Reads fail
    // from 1 MiB on.
    test_support::faults().failing_read_prefix = "pulled";
    test_support::faults().failing_read_from = 1 << 20;
    // Loaded under the same fault, so the first log holds the entries before the failure together
    // with the error text the writer must give too.
    const std::vector<loaded_log> whole = {load_history_log(pulled), load_history_log(next)};
    ASSERT_EQ(whole[0].read_error, pulled.string() + ": Input/output error");
    // How far the reading gets depends on the sizes it reads in: at least the
    // first megabyte, then every entry before the failure, then the next log.
    for (const csv_row_building& building : {csv_row_building{log_piece_size, 0}, csv_row_building{log_piece_size, 2}}) {
        SCOPED_TRACE(building.workers);
        std::ostringstream streamed;
        // A fresh copy for each building, because the loop below shortens it to the rows that were
        // written.
        std::vector<loaded_log> expected = whole;
        {
            history_csv_writer csv(streamed, building);
            for (loaded_log& log : expected) {
                const log_rows_written got = csv.write_log_file(log.path);
                EXPECT_EQ(got.read_error, log.read_error);
                // Must hold before the resize: a larger count would add default entries instead of
                // cutting the list.
                ASSERT_LE(got.rows, log.contents.entries.size());
                log.contents.entries.resize(got.rows);
            }
        }
        // A line here is at most 37 bytes long, five digits and 32 others. Dividing 1 MiB by 40
        // therefore gives 26,214 as a lower bound for the entries in the first megabyte.
        EXPECT_GE(expected[0].contents.entries.size(), (1u << 20) / 40);
        EXPECT_EQ(expected[1].contents.entries.size(), 4u);
        std::ostringstream rows;
        write_history_csv(rows, expected);
        // Compared as a plain truth value, so a mismatch does not print megabytes of CSV.
        EXPECT_TRUE(streamed.str() == rows.str());
    }
}
#endif

TEST(HistoryCsv, RecordsBetweenTwoRunsOfNulBytesAreWritten) {
    // What a power cut leaves: 128 KB of NUL bytes, twice, five records between.
    const std::string nul_run(128 * 1024, '\0');
    std::string text;
    int number = 0;
    // The number is captured by reference and goes on from call to call, so the 205 entries are
    // numbered without a gap across the damaged lines.
    const auto records = [&text, &number](int count) {
        for (int i = 0; i < count; ++i) text += std::to_string(++number) + " 1-2-3 4:5  LOCKOUT ISSUED: 1.\r\n";
    };
    records(100);
    text += nul_run + "\r\n";
    records(5);
    text += nul_run + "\r\n";
    records(100);
    const history_log_contents whole = read_history_log(text);
    ASSERT_EQ(whole.entries.size(), 205u);
    ASSERT_EQ(whole.unreadable_lines.text(), "lines not read: 101 and 107");

    test_support::temp_folder folder;
    const auto path = folder.path() / "power cut.txt";
    std::ofstream(path, std::ios::binary) << text;
    std::vector<loaded_log> logs(1);
    logs[0].path = path;
    logs[0].contents = whole;
    std::ostringstream expected;
    write_history_csv(expected, logs);
    // The empty braces take the default building. Pieces of 4096 and 100000 bytes are both shorter
    // than a run of 131,072, so a run spreads over several pieces, 32 or more of the small ones,
    // and the line count has to carry across them.
    const csv_row_building buildings[] = {{}, {log_piece_size, 0}, {log_piece_size, 1}, {4096, 2}, {100000, 2}};
    for (const csv_row_building& building : buildings) {
        SCOPED_TRACE(testing::Message() << "piece " << building.piece << ", " << building.workers << " workers");
        std::ostringstream streamed;
        log_rows_written got;
        {
            history_csv_writer csv(streamed, building);
            got = csv.write_log_file(path);
        }
        // Records after each run must be found again: 100 + 5 + 100.
        EXPECT_EQ(got.rows, 205u);
        EXPECT_EQ(got.unreadable_lines.text(), "lines not read: 101 and 107");
        EXPECT_TRUE(streamed.str() == expected.str());
    }
}
