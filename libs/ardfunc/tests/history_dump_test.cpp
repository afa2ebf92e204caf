// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sstream>

#include "ardfunc/history_dump.hpp"
#include "ardfunc/history_file.hpp"
#include "ardfunc/report.hpp"
#include "test_support/messages.hpp"
#include "test_support/scripted_port.hpp"
#include "test_support/temp_folder.hpp"

using namespace ardfunc;
using namespace test_support;

namespace {

// Runs history dumps against a scripted port: a test queues the bytes the unit will answer, runs
// the dump, then compares the requests written, the boxes shown and the files left in a temporary
// folder. Common situations are rows of one table run by a single loop; the other tests cover what
// a row cannot say, such as progress, thrown errors and a folder that cannot be written. A dump
// asks for the position first, works out the number of records from it, fetches them one by one
// and writes the log last.
const std::vector<byte> lockout_record = {17, 1, 2, 3, 4, 5, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250};
const char* const lockout_line = " 1-2-3 4:5  LOCKOUT ISSUED: 9.\r\n";
// The boxes are compared whole with what report() returns, so their wording, spelling included, is
// part of what these tests hold fixed.
const box no_response = warning("Failed", "Dump history has failed. No response.");
const box wrong_message = warning("Failed", "Dump history has failed. Wrong massage.");
const box dumped = info("Success", "History log dumped.");

// "Wrong massage." with what the position tells beside it.
box wrong_message_because(const std::string& details) {
    box b = wrong_message;
    b.details = details;
    return b;
}

// The success of a dump that found no records, its details naming the position.
box dumped_empty(const std::string& details) {
    box b = dumped;
    b.details = details;
    return b;
}
const box position_4 = dumped_empty("The unit's history position is 4: it holds no records, so the log is empty.");

constexpr protocol::unit_form slave = protocol::unit_form::slave;
constexpr protocol::unit_form master = protocol::unit_form::master;

// One scripted conversation and its expected end. The unit's replies are position, then
// records_answered copies of the lockout record, then last; the other members are what the dump
// must have written, shown and left behind.
struct dump_case {
    const char* name;
    // Sets the length of a request and where the first record begins: 3 bytes and position 4 for a
    // slave, 7 bytes and position 44 for a master.
    protocol::unit_form form;
    std::vector<byte> position;  // the reply to the position request
    int records_answered;        // complete records the unit then sends
    std::vector<byte> last;      // what follows them (then silence)
    // Each request in order: {13, 0, ...} asks for the position and {13, 1, k, ...} for record k,
    // counted from 0. A master's request is the same, filled up with zeros to 7 bytes.
    std::vector<frame> writes;
    std::vector<box> boxes;
    int result;
    int lines;  // of the log, or -1 when no log may exist
};

// A position reply is a length byte, the position with its low byte first and the end marker 250.
// The count is (position - first) / 16 rounded down: 52 gives (52 - 4) / 16 = 3 for a slave, 19
// gives none, and {20, 16} is 20 + 16 × 256 = 4116, which is 257 records. The number in a "Corrupt
// massage" text is how many bytes had arrived.
std::vector<dump_case> dump_cases() {
    return {
        {"slave, empty history", slave, {3, 4, 0, 250}, 0, {}, {{13, 0, 0}}, {position_4}, 0, 0},
        {"slave, three records", slave, {3, 52, 0, 250}, 3, {},
         {{13, 0, 0}, {13, 1, 0}, {13, 1, 1}, {13, 1, 2}}, {dumped}, 0, 3},
        {"slave, position just short of a record", slave, {3, 19, 0, 250}, 0, {}, {{13, 0, 0}},
         {dumped_empty("The unit's history position is 19: it holds no records, so the log is empty.")}, 0, 0},
        {"master, empty history", master, {3, 44, 0, 250}, 0, {}, {{13, 0, 0, 0, 0, 0, 0}},
         {dumped_empty("The unit's history position is 44: it holds no records, so the log is empty.")}, 0, 0},
        // A position below the form's first record is a count below zero: nothing to fetch.
        {"master, position 0", master, {3, 0, 0, 250}, 0, {}, {{13, 0, 0, 0, 0, 0, 0}},
         {dumped_empty("The unit's history position is 0, below 44, where its first record begins: it holds no "
                       "records, so the log is empty.")},
         0, 0},
        // A slave's position (4 + 16 × N) answered to the master's request: no master's, and the slave holds the
        // rest of that request, completed with zero bytes one at a time (this one never answers).
        {"master, position 36 (a slave's two records)", master, {3, 36, 0, 250}, 0, {},
         {{13, 0, 0, 0, 0, 0, 0}, {0}, {0}, {0}, {0}, {0}, {0}, {0}},
         {wrong_message_because("The history position 36 is a slave's (4 + 16 × 2 records), not a master's: this is a "
                                "slave, whose history is dumped with its own 3-byte requests.")},
         1, -1},
        {"slave, position 3", slave, {3, 3, 0, 250}, 0, {}, {{13, 0, 0}},
         {dumped_empty("The unit's history position is 3, below 4, where its first record begins: it holds no "
                       "records, so the log is empty.")},
         0, 0},
        {"complete position reply of the wrong length", slave, {4, 52, 0, 0, 250}, 0, {}, {{13, 0, 0}},
         {wrong_message}, 1, -1},
        {"master, two records", master, {3, 76, 0, 250}, 2, {},
         {{13, 0, 0, 0, 0, 0, 0}, {13, 1, 0, 0, 0, 0, 0}, {13, 1, 1, 0, 0, 0, 0}}, {dumped}, 0, 2},
        {"no position reply", slave, {}, 0, {}, {{13, 0, 0}}, {warning("Warring", "no response"), no_response}, 1, -1},
        {"zero length position reply", slave, {0}, 0, {}, {{13, 0, 0}},
         {warning("Warring", "zero length massage"), no_response}, 1, -1},
        {"acknowledgement as position", slave, {2, 55, 250}, 0, {}, {{13, 0, 0}}, {wrong_message}, 1, -1},
        {"position without end marker", slave, {3, 52, 0, 251}, 0, {}, {{13, 0, 0}},
         {warning("Warring", "Corrupt massage from master 4."), wrong_message}, 1, -1},
        {"short position reply", slave, {3, 52, 0}, 0, {}, {{13, 0, 0}},
         {warning("Warring", "Corrupt massage from master 3."), wrong_message}, 1, -1},
        {"count 257 cannot be numbered", slave, {3, 20, 16, 250}, 0, {}, {{13, 0, 0}},
         {wrong_message_because("The unit reports 257 records (history position 4116); a dump can fetch at most 256.")},
         1, -1},
        {"master, count 257", master, {3, 60, 16, 250}, 0, {}, {{13, 0, 0, 0, 0, 0, 0}},
         {wrong_message_because("The unit reports 257 records (history position 4156); a dump can fetch at most 256.")},
         1, -1},
        {"acknowledgement as a record", slave, {3, 36, 0, 250}, 1, {2, 55, 250},
         {{13, 0, 0}, {13, 1, 0}, {13, 1, 1}}, {wrong_message}, 1, -1},
        {"record without end marker", slave, {3, 36, 0, 250}, 0,
         {17, 1, 2, 3, 4, 5, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 251}, {{13, 0, 0}, {13, 1, 0}},
         {warning("Warring", "Corrupt massage from master 18."), wrong_message}, 1, -1},
        {"no reply to a record", master, {3, 92, 0, 250}, 2, {},
         {{13, 0, 0, 0, 0, 0, 0}, {13, 1, 0, 0, 0, 0, 0}, {13, 1, 1, 0, 0, 0, 0}, {13, 1, 2, 0, 0, 0, 0}},
         {warning("Warring", "no response"), no_response}, 1, -1},
    };
}

}  // namespace

// A slave asked in the master's form answers its own position: nothing more is
// asked of it, and the master's request it holds the rest of is completed with
// zero bytes until it answers, so that the next request finds it as it should.
TEST(HistoryDump, ASlaveAskedAsTheMasterIsToldAndLeftReadyForTheNextRequest) {
    temp_folder folder;
    scripted_port port;
    // 164 is 4 + 16 × 10, so it is a slave's position; for a master (164 - 44) / 16 is no whole
    // number. Two zero bytes then meet silence and the third is answered, which is why exactly
    // three are expected below.
    port.bytes({3, 164, 0, 250}).silent(2).bytes({1, 250});
    const dump_outcome got = dump_history_into(port, master, folder.path());
    EXPECT_EQ(port.writes, (std::vector<frame>{{13, 0, 0, 0, 0, 0, 0}, {0}, {0}, {0}}));
    EXPECT_EQ(port.unread(), 0u);
    EXPECT_EQ(report(got), (std::vector<box>{wrong_message_because(
                               "The history position 164 is a slave's (4 + 16 × 10 records), not a master's: this is "
                               "a slave, whose history is dumped with its own 3-byte requests.")}));
    EXPECT_TRUE(folder.names().empty());
}

namespace {

int count_lines(const std::string& text) {
    int lines = 0;
    for (std::size_t i = text.find("\r\n"); i != std::string::npos; i = text.find("\r\n", i + 2)) ++lines;
    return lines;
}

}  // namespace

TEST(HistoryDump, Cases) {
    for (const dump_case& c : dump_cases()) {
        SCOPED_TRACE(c.name);
        temp_folder folder;
        scripted_port port;
        port.bytes(c.position);
        // Each reply is 18 bytes: the length 17, the 16 bytes of the record and the end marker
        // 250.
        for (int i = 0; i < c.records_answered; ++i) port.bytes(lockout_record);
        port.bytes(c.last);

        const dump_outcome got = dump_history_into(port, c.form, folder.path());
        EXPECT_EQ(got.dumped() ? 0 : 1, c.result);
        // Before every request, pending input is dropped; a lone zero byte completes one a slave holds.
        std::string discard_then_write;
        // Three records of a slave give "dwdwdwdw", one pair for the position and one for each
        // record. The master answered with position 36 gives "dw" and then seven times "w".
        for (const frame& w : c.writes) discard_then_write += w == frame{0} ? "w" : "dw";
        EXPECT_EQ(port.events, discard_then_write);
        EXPECT_EQ(port.writes, c.writes);
        EXPECT_EQ(report(got), c.boxes);
        if (c.lines < 0) {
            EXPECT_TRUE(folder.names().empty());
        } else {
            ASSERT_TRUE(got.dumped());
            ASSERT_EQ(folder.names().size(), 1u);
            EXPECT_EQ(got.records.size(), static_cast<std::size_t>(c.lines));
            const std::string text = read_file(got.log);
            EXPECT_EQ(count_lines(text), c.lines);
            if (c.lines > 0) {
                EXPECT_EQ(text.substr(0, 1 + std::string(lockout_line).size()), "1" + std::string(lockout_line));
            }
        }
    }
}

TEST(HistoryDump, FetchesAllOf256RecordsAndReportsProgress) {
    temp_folder folder;
    scripted_port port;
    port.bytes({3, 4, 16, 250});  // position 4100: (4100 - 4) / 16 = 256
    for (int i = 0; i < 256; ++i) port.bytes(lockout_record);
    std::vector<std::pair<int, int>> progress_seen;
    const dump_outcome got = dump_history_into(port, slave, folder.path(),
                                               [&](int fetched, int total) { progress_seen.emplace_back(fetched, total); });
    ASSERT_TRUE(got.dumped());
    // Records are numbered from 0 in one byte, so 256 records end with number 255; this is why a
    // count of 257 is refused in the table above.
    EXPECT_EQ(port.writes.back(), (frame{13, 1, 255}));
    EXPECT_EQ(count_lines(read_file(got.log)), 256);
    // One call before the first record, with 0 fetched, and one after each of the 256.
    ASSERT_EQ(progress_seen.size(), 257u);
    EXPECT_EQ(progress_seen.front(), std::make_pair(0, 256));
    EXPECT_EQ(progress_seen.back(), std::make_pair(256, 256));
}

TEST(HistoryDump, FetchingKeepsEachRecordsBytesAndTheRepliesBeforeAFailure) {
    scripted_port port;
    port.bytes({3, 52, 0, 250});  // three records
    port.bytes(lockout_record);
    std::vector<byte> second = lockout_record;
    // Index 1 skips the length byte and 6 is the lockout number's place in the record: five bytes
    // of stamp and one of event type come before it.
    second[1 + 6] = 77;  // its lockout number
    port.bytes(second);
    // Two of three records are answered, so the third request ends the fetch. The total stays what
    // the position promised, and the two records already read are handed back with the reply that
    // failed.
    const fetch_outcome got = fetch_history(port, slave);
    EXPECT_EQ(got.result, fetch_result::no_reply);
    EXPECT_EQ(got.total, 3);
    ASSERT_EQ(got.records.size(), 2u);
    EXPECT_EQ(got.records[1][6], 77);
    EXPECT_EQ(got.last_reply.status, reply_status::no_reply);
}

TEST(HistoryDump, SavingWritesTheWritersTextOrSaysWhyNot) {
    temp_folder folder;
    history_record record{};
    // Takes off the length byte in front and the end marker behind, which leaves the 16 bytes of a
    // record.
    std::copy(lockout_record.begin() + 1, lockout_record.end() - 1, record.begin());
    const std::vector<history_record> records(2, record);
    std::ostringstream expected(std::ios::binary);
    wirte_history_file(expected, records);

    const saved_log saved = save_history(records, folder.path());
    ASSERT_TRUE(saved.saved());
    EXPECT_EQ(saved.path.parent_path(), folder.path());
    EXPECT_EQ(read_file(saved.path), expected.str());

    // A folder that does not exist makes the saving fail. The failure comes back as text in
    // write_error, with an empty path, and is not thrown.
    const saved_log unsaved = save_history(records, folder.path() / "missing");
    EXPECT_FALSE(unsaved.saved());
    EXPECT_TRUE(unsaved.path.empty());
    // Only the end is compared, as the file's name holds the time of the test.
    EXPECT_TRUE(unsaved.write_error.ends_with(".txt: No such file or directory")) << unsaved.write_error;
    EXPECT_EQ(folder.names().size(), 1u);
}

TEST(HistoryDump, AnUnwritableFolderIsAFailure) {
    temp_folder folder;
    scripted_port port;
    // Position 4 means no records, so the fetch succeeds and only the writing of the empty log can
    // fail.
    port.bytes({3, 4, 0, 250});
    const dump_outcome got = dump_history_into(port, slave, folder.path() / "missing");
    EXPECT_EQ(got.result, dump_result::log_not_written);
    const std::vector<box> shown = report(got);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Failed");
    EXPECT_TRUE(shown[0].text.starts_with("Dump history has failed. Can't write histoy log "));
    EXPECT_TRUE(shown[0].text.ends_with(".txt: No such file or directory."));
}

TEST(HistoryDump, SerialFailureOrCancelEndsTheDumpWithoutALog) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "unplugged");
        temp_folder folder;
        scripted_port port;
        // Position 36 promises (36 - 4) / 16 = 2 records, but one is answered; the cancel or the
        // failure of the port comes while the second is awaited. Both leave the dump as
        // exceptions, unlike a missing reply, which comes back as an outcome.
        port.bytes({3, 36, 0, 250}).bytes(lockout_record);
        if (cancel) {
            port.cancelled();
            EXPECT_THROW(dump_history_into(port, slave, folder.path()), operation_cancelled);
        } else {
            port.unplugged();
            EXPECT_THROW(dump_history_into(port, slave, folder.path()), serial_error);
        }
        // One record had been fetched by then, yet no partial log may remain.
        EXPECT_TRUE(folder.names().empty());
    }
}
