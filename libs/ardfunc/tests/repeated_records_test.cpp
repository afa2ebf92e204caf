// SPDX-License-Identifier: MIT
// Records that two dumps of one unit share, told from new ones, from records
// that only look alike, and from another unit's.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ardfunc/history_file.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "ardfunc/repeated_records.hpp"

using namespace ardfunc;

namespace {

// The two vectors run side by side, one item for each log in the order the logs were fed, so
// earlier[n] and verdicts[n] speak of the same log.
struct judged {
    // For each log's entries: the earlier log whose record it is, or -1 (kept).
    std::vector<std::vector<int>> earlier;
    std::vector<log_repeats> verdicts;
};

// Feeds all logs through one repeated_records, since a log can only repeat those fed before it;
// the order of the vector is therefore part of each test. Entries go in between start_log and
// end_log, and the finished verdict is then asked about each of them.
judged judge(const std::vector<std::string>& logs) {
    repeated_records repeats;
    judged got;
    for (const std::string& text : logs) {
        repeats.start_log();
        // The index i below counts the entries the reader returned, not lines of text, so blank
        // and unreadable lines take no place.
        const std::vector<history_entry> entries = read_history_log(text).entries;
        for (const history_entry& e : entries) repeats.add(e);
        const log_repeats v = repeats.end_log();
        got.verdicts.push_back(v);
        got.earlier.emplace_back();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // counts_once is asked first because earlier_log may be empty; it is dereferenced only
            // for an entry that is to be counted once.
            got.earlier.back().push_back(v.counts_once(i, entries[i]) ? static_cast<int>(*v.earlier_log) : -1);
        }
    }
    return got;
}

std::vector<std::vector<int>> earlier_logs(const std::vector<std::string>& logs) { return judge(logs).earlier; }

// Each record constant ends in its own \r\n, so joining them with + gives a readable log.
const std::string one = "1 14-3-26 6:00  WATERED POD 2 WITH 150 mL OF WATER.\r\n";
const std::string two = "2 14-3-26 6:05  SENSORS OF SLAVE 1: LIGHT: 200 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.25 %.\r\n";
const std::string three = "3 14-3-26 6:10  SENSORS OF POD 4: SOIL TEMPERATURE: 18.5 C, SOIL MOIST: 540.\r\n";
const std::string four = "4 15-3-26 6:00  LOCKOUT ISSUED: 1.\r\n";
// Another unit's second and third records, after a first alike by chance.
const std::string other_two = "2 14-3-26 6:07  WATERING OF POD 0 HAS FAILED.\r\n";
const std::string other_three = "3 14-3-26 6:20  WATERED POD 1 WITH 90 mL OF WATER.\r\n";
// A unit whose clock was never set.
const std::string unset_one = "1 0-0-0 0:00  WATERED POD 0 WITH 150 mL OF WATER.\r\n";
// Differs from unset_one only in its number and pod. With every stamp at 0-0-0 0:00, a record met
// again could be the same watering or a new one after an erase.
const std::string unset_two = "2 0-0-0 0:00  WATERED POD 1 WITH 150 mL OF WATER.\r\n";
const std::string unset_three = "3 0-0-0 0:00  WATERED POD 0 WITH 150 mL OF WATER.\r\n";

}  // namespace

// An earlier log has to be found whole at the start of the later one, entry for entry, before
// anything counts as repeated. Even then an entry is counted once only if its stamp is a real
// moment; otherwise it is kept.
TEST(RepeatedRecords, ALaterDumpThatHoldsAnEarlierOneWholeRepeatsItsRecords) {
    struct row {
        const char* what;
        std::vector<std::string> logs;
        std::vector<std::vector<int>> earlier;
    };
    // Expected numbers are places in the row's own list of logs, from 0, with empty logs counted
    // too: in the last-but-one row the second dump of one is log 3 and names log 1. Where several
    // earlier logs are held, the longest wins, so a third dump of four records names log 1 with
    // three records, not log 0 with two; between equal ones the lowest number wins.
    const row rows[] = {
        {"a later dump goes on with more", {one + two + three, one + two + three + four}, {{-1, -1, -1}, {0, 0, 0, -1}}},
        {"a dump taken twice", {one + two, one + two}, {{-1, -1}, {0, 0}}},
        {"each repeats the one before, itself a repeat: the longest held is named",
         {one + two, one + two + three, one + two + three + four},
         {{-1, -1}, {0, 0, -1}, {1, 1, 1, -1}}},
        {"of equal logs held, the first is named", {one + two, one + two, one + two + three}, {{-1, -1}, {0, 0}, {0, 0, -1}}},
        {"on another line it is at the same place", {one + two, "\r\n" + one + "\r\n" + two}, {{-1, -1}, {0, 0}}},
        {"another unit's log in between", {one + two, "1 2-4-26 9:00  LOCKOUT ISSUED: 3.\r\n", one + two + three},
         {{-1, -1}, {-1}, {0, 0, -1}}},
        {"an erase in between: entry 1 anew, at another minute",
         {one + two, "1 16-3-26 7:00  WATERED POD 2 WITH 150 mL OF WATER.\r\n"},
         {{-1, -1}, {-1}}},
        {"after an erase the new dumps repeat one another, not the old",
         {one + two, "1 16-3-26 7:00  LOCKOUT ISSUED: 1.\r\n", "1 16-3-26 7:00  LOCKOUT ISSUED: 1.\r\n" + two},
         {{-1, -1}, {-1}, {1, -1}}},
        {"the same contents at another place", {one, "7 14-3-26 6:00  WATERED POD 2 WITH 150 mL OF WATER.\r\n"}, {{-1}, {-1}}},
        {"two units whose first records are alike by chance", {one + two + three, one + other_two + other_three},
         {{-1, -1, -1}, {-1, -1, -1}}},
        {"alike in the middle only", {one + two + three, "1 1-4-26 6:00  LOCKOUT ISSUED: 2.\r\n" + two + three},
         {{-1, -1, -1}, {-1, -1, -1}}},
        {"a later log shorter than the earlier one", {one + two + three, one + two}, {{-1, -1, -1}, {-1, -1}}},
        {"alike inside one log, and a shorter log of the same", {one + one + one, one + one}, {{-1, -1, -1}, {-1, -1}}},
        {"a line the earlier log could not read", {one + "2 14-3-26 6:05  WATERED\r\n" + three, one + two + three},
         {{-1, -1}, {-1, -1, -1}}},
        {"a line the later log could not read", {one + two + three, one + "2 14-3-\r\n" + three + four},
         {{-1, -1, -1}, {-1, -1, -1}}},
        {"an unset clock, erased between dumps: alike, all kept", {unset_one + unset_two, unset_one + unset_two + unset_three},
         {{-1, -1}, {-1, -1, -1}}},
        {"a clock set after the first record: only real moments counted once",
         {unset_one + two, unset_one + two + three},
         {{-1, -1}, {-1, 0, -1}}},
        {"day 0 and month 13 are no moments",
         {"1 0-3-26 6:00  LOCKOUT ISSUED: 1.\r\n2 14-13-26 6:00  LOCKOUT ISSUED: 1.\r\n" + three,
          "1 0-3-26 6:00  LOCKOUT ISSUED: 1.\r\n2 14-13-26 6:00  LOCKOUT ISSUED: 1.\r\n" + three + four},
         {{-1, -1, -1}, {-1, -1, 0, -1}}},
        {"empty logs repeat nothing and are not repeated", {"", one, "", one}, {{}, {-1}, {}, {1}}},
        {"a log that repeats nothing", {one, two + three}, {{-1}, {-1, -1}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(earlier_logs(r.logs), r.earlier);
    }
}

TEST(RepeatedRecords, TheVerdictSaysWhatWasCountedOnceAndWhatWasKeptInDoubt) {
    // A unit's dump, another unit's that begins alike by chance, the first
    // unit's next dump, and a dump of a unit with an unset clock taken twice.
    const judged got = judge({one + two + three, one + other_two, one + two + three + four, unset_one + unset_two,
                              unset_one + unset_two});
    // An assertion that stops the test, because the lines below index up to verdict 4.
    ASSERT_EQ(got.verdicts.size(), 5u);
    EXPECT_FALSE(got.verdicts[0].earlier_log);
    EXPECT_FALSE(got.verdicts[0].begins_alike);

    // Log 1 shares only its first record with log 0, so log 0 is not held and nothing is repeated.
    // begins_alike is the place of the log that begins alike, here log 0, while begins_alike_logs
    // is how many there are.
    const log_repeats& chance = got.verdicts[1];
    EXPECT_FALSE(chance.earlier_log);
    EXPECT_EQ(chance.repeated, 0u);
    EXPECT_EQ(chance.begins_alike, 0u);
    EXPECT_EQ(chance.begins_alike_logs, 1u);

    // Log 2 holds log 0 whole, which gives three repeated records and leaves its fourth as new.
    // Log 1 also starts with the same record but parts from it at the second, so it is reported
    // under begins_alike.
    const log_repeats& later = got.verdicts[2];
    EXPECT_EQ(later.earlier_log, 0u);
    EXPECT_EQ(later.held, 3u);
    EXPECT_EQ(later.repeated, 3u);
    EXPECT_EQ(later.kept_alike, 0u);
    EXPECT_EQ(later.begins_alike, 1u) << "the other unit's log begins as it does";

    // Held entries split into repeated and kept_alike: 3 + 0 for the dump above, 0 + 2 here,
    // because neither record has a real moment in its stamp.
    const log_repeats& unset = got.verdicts[4];
    EXPECT_EQ(unset.earlier_log, 3u);
    EXPECT_EQ(unset.held, 2u);
    EXPECT_EQ(unset.repeated, 0u);
    EXPECT_EQ(unset.kept_alike, 2u);
}

TEST(RepeatedRecords, EveryFieldOfTheEventTellsRecordsApart) {
    // Each line against one that differs from it in a single field.
    struct row {
        const char* line;
        const char* other;
    };
    // Some pairs are chosen to catch a narrow comparison. 150 and 406 mL, like moisture 540 and
    // 796, differ by 256 and so share their low byte; 0.0 and -0.0 are equal under ==, yet must
    // count as different records.
    const row rows[] = {
        {"1 14-3-26 6:00  LOCKOUT ISSUED: 1.", "1 14-3-26 6:00  LOCKOUT ISSUED: 2."},
        {"1 14-3-26 6:00  LOCKOUT ISSUED: 1.", "1 14-3-26 6:01  LOCKOUT ISSUED: 1."},
        {"1 14-3-26 6:00  LOCKOUT ISSUED: 1.", "1 14-3-27 6:00  LOCKOUT ISSUED: 1."},
        {"1 14-3-26 6:00  LOCKOUT ISSUED: 1.", "2 14-3-26 6:00  LOCKOUT ISSUED: 1."},
        {"1 14-3-26 6:00  LOCKOUT ISSUED: 1.", "1 14-3-26 6:00  WATERING OF POD 1 HAS FAILED."},
        {"1 14-3-26 6:00  WATERED POD 2 WITH 150 mL OF WATER.", "1 14-3-26 6:00  WATERED POD 3 WITH 150 mL OF WATER."},
        {"1 14-3-26 6:00  WATERED POD 2 WITH 150 mL OF WATER.", "1 14-3-26 6:00  WATERED POD 2 WITH 406 mL OF WATER."},
        {"1 14-3-26 6:00  WATERING OF POD 0 HAS FAILED.", "1 14-3-26 6:00  WATERING OF POD 1 HAS FAILED."},
        {"1 1-1-1 1:1  SENSORS OF SLAVE 1: LIGHT: 200 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.25 %.",
         "1 1-1-1 1:1  SENSORS OF SLAVE 2: LIGHT: 200 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.25 %."},
        {"1 1-1-1 1:1  SENSORS OF SLAVE 1: LIGHT: 200 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.25 %.",
         "1 1-1-1 1:1  SENSORS OF SLAVE 1: LIGHT: 201 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.25 %."},
        {"1 1-1-1 1:1  SENSORS OF SLAVE 1: LIGHT: 200 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.25 %.",
         "1 1-1-1 1:1  SENSORS OF SLAVE 1: LIGHT: 200 LUX, AIR TEMPERATURE: 21.51 C, AIR HUMIDITY: 40.25 %."},
        {"1 1-1-1 1:1  SENSORS OF SLAVE 1: LIGHT: 200 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.25 %.",
         "1 1-1-1 1:1  SENSORS OF SLAVE 1: LIGHT: 200 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.2 %."},
        {"1 1-1-1 1:1  SENSORS OF POD 4: SOIL TEMPERATURE: 0.0 C, SOIL MOIST: 540.",
         "1 1-1-1 1:1  SENSORS OF POD 4: SOIL TEMPERATURE: -0.0 C, SOIL MOIST: 540."},
        {"1 1-1-1 1:1  SENSORS OF POD 4: SOIL TEMPERATURE: 18.5 C, SOIL MOIST: 540.",
         "1 1-1-1 1:1  SENSORS OF POD 4: SOIL TEMPERATURE: 18.5 C, SOIL MOIST: 796."},
        {"1 1-1-1 1:1  SENSORS OF POD 4: SOIL TEMPERATURE: 18.5 C, SOIL MOIST: 540.",
         "1 1-1-1 1:1  SENSORS OF POD 5: SOIL TEMPERATURE: 18.5 C, SOIL MOIST: 540."},
        {"1 1-1-1 1:1  UNKNOWN EVENT 9, DATA: 0 0 0 0 0 0 0 0 0 0.", "1 1-1-1 1:1  UNKNOWN EVENT 10, DATA: 0 0 0 0 0 0 0 0 0 0."},
        {"1 1-1-1 1:1  UNKNOWN EVENT 9, DATA: 0 0 0 0 0 0 0 0 0 0.", "1 1-1-1 1:1  UNKNOWN EVENT 9, DATA: 0 0 0 0 0 0 0 0 0 1."},
        {"1 1-1-1 1:1  UNKNOWN EVENT 9, DATA: 0 0 0 0 0 0 0 0 0 0.", "1 1-1-1 1:1  UNKNOWN EVENT 9, DATA: 1 0 0 0 0 0 0 0 0 0."},
        // An older log's unknown record, its type and data not written.
        {"1 1-1-1 1:1  UNKNOWN EVENT 0, DATA: 0 0 0 0 0 0 0 0 0 0.", "1 1-1-1 1:1 "},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.line) + " / " + r.other);
        const std::string line = std::string(r.line) + "\r\n";
        const std::string other = std::string(r.other) + "\r\n";
        // Both lines are fed twice: the second round must name log 0 for line and log 1 for other.
        // A field left out of the comparison would make log 1 a repeat of log 0, and a record that
        // failed to match itself would leave -1 in the second round.
        EXPECT_EQ(earlier_logs({line, other, line, other}), (std::vector<std::vector<int>>{{-1}, {-1}, {0}, {1}}));
        // As the second of two entries: a log whose first is alike is not held whole.
        EXPECT_EQ(earlier_logs({one + line, one + other}), (std::vector<std::vector<int>>{{-1, -1}, {-1, -1}}));
    }
}

TEST(RepeatedRecords, TheVerdictIsSettledOnceTheLogOutgrowsEveryEarlierLogThatBeginsAsItDoes) {
    repeated_records repeats;
    // Adds entries without starting or ending a log, so that one log can be grown step by step and
    // its state looked at in between.
    const auto add_all = [&repeats](const std::string& text) {
        for (const history_entry& e : read_history_log(text).entries) repeats.add(e);
    };
    repeats.start_log();
    add_all(one + two);
    repeats.end_log();
    // This log starts with a record that log 0 does not start with, so a single entry is enough to
    // settle it.
    repeats.start_log();
    add_all(four);
    EXPECT_TRUE(repeats.settled()) << "no earlier log begins with it";
    repeats.end_log();

    // The third log grows along log 0, which has two entries. It stays open through both of them
    // and settles at the third, when it is longer than log 0.
    repeats.start_log();
    add_all(one);
    EXPECT_FALSE(repeats.settled());
    add_all(two);
    EXPECT_FALSE(repeats.settled()) << "the next entry could still be a repeat's";
    // The verdict can be read while the log is still open; held is already 2 here and stays 2
    // after the third entry.
    EXPECT_EQ(repeats.verdict().held, 2u);
    add_all(three);
    EXPECT_TRUE(repeats.settled());
    EXPECT_EQ(repeats.end_log().held, 2u);
}

TEST(RepeatedRecords, ManyDumpsEachRepeatingThePreviousOne) {
    // A unit's history of 3,000 records dumped every 40 records and erased
    // after every 1,000: each dump holds the records since the erase, and
    // repeats the dump before it unless an erase came between.
    std::vector<history_record> history(3000);
    // The last two bytes are the remainder and quotient of i by 251, so no two records are the
    // same: 2999 gives 238 and 11. Days stay within 1 to 28 and the month is set, so every stamp
    // is a real moment and repeats can be counted once.
    for (std::size_t i = 0; i < history.size(); ++i) {
        history[i] = {static_cast<byte>(1 + i % 28), 3, 26, static_cast<byte>(i / 60 % 24), static_cast<byte>(i % 60), 1,
                      static_cast<byte>(i % 6), static_cast<byte>(i % 251), static_cast<byte>(i / 251)};
    }
    repeated_records repeats;
    std::size_t new_ones = 0, previous_end = 0;
    for (std::size_t end = 40, log = 0; end <= history.size(); end += 40, ++log) {
        // Subtracting 1 keeps the dump taken exactly at an erase with the records before it: end
        // 1000 gives 0, and end 1040 gives 1000. Since 1000 is a multiple of 40, no record is
        // erased before it was dumped.
        const std::size_t erased_at = (end - 1) / 1000 * 1000;
        std::ostringstream text(std::ios::binary);
        wirte_history_file(text, {history.begin() + static_cast<long>(erased_at), history.begin() + static_cast<long>(end)});
        const std::vector<history_entry> entries = read_history_log(text.str()).entries;
        repeats.start_log();
        for (const history_entry& e : entries) repeats.add(e);
        const log_repeats v = repeats.end_log();
        // True when the previous dump ended at or before the first record still present, so the
        // two share nothing. This covers the first dump, 0 <= 0, and the one ending at 1040, 1000
        // <= 1000.
        const bool erased_since = previous_end <= erased_at;
        SCOPED_TRACE("log " + std::to_string(log));
        EXPECT_EQ(v.earlier_log.has_value(), !erased_since);
        if (!erased_since) {
            // The dump just before is the longest one held. The dump ending at 1080 is log 26,
            // names log 25 and repeats 1040 - 1000 = 40 records.
            EXPECT_EQ(*v.earlier_log, log - 1);
            EXPECT_EQ(v.repeated, previous_end - erased_at);
        }
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!v.counts_once(i, entries[i])) ++new_ones;
        }
        previous_end = end;
    }
    // 75 dumps with 40 new records each make 3000: every record is counted exactly once, neither
    // lost nor doubled.
    EXPECT_EQ(new_ones, history.size());
}
