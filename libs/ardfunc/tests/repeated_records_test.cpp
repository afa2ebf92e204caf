// SPDX-License-Identifier: MIT
// Records that two dumps share, told from new ones and from records that only look alike.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ardfunc/history_file.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "ardfunc/repeated_records.hpp"

using namespace ardfunc;

namespace {

// For each log's entries: the earlier log that held it, or -1.
std::vector<std::vector<int>> earlier_logs(const std::vector<std::string>& logs) {
    repeated_records repeats;
    std::vector<std::vector<int>> got;
    for (const std::string& text : logs) {
        repeats.start_log();
        got.emplace_back();
        for (const history_entry& e : read_history_log(text).entries) {
            const auto earlier = repeats.earlier_log(e);
            got.back().push_back(earlier ? static_cast<int>(*earlier) : -1);
        }
    }
    return got;
}

const std::string one = "1 14-3-26 6:00  WATERED POD 2 WITH 150 mL OF WATER.\r\n";
const std::string two = "2 14-3-26 6:05  SENSORS OF SLAVE 1: LIGHT: 200 LUX, AIR TEMPERATURE: 21.5 C, AIR HUMIDITY: 40.25 %.\r\n";
const std::string three = "3 14-3-26 6:10  SENSORS OF POD 4: SOIL TEMPERATURE: 18.5 C, SOIL MOIST: 540.\r\n";
const std::string four = "4 15-3-26 6:00  LOCKOUT ISSUED: 1.\r\n";

}  // namespace

TEST(RepeatedRecords, ALaterDumpRepeatsTheEarlierOnesRecordsAtTheirPlaces) {
    struct row {
        const char* what;
        std::vector<std::string> logs;
        std::vector<std::vector<int>> earlier;
    };
    const row rows[] = {
        {"a later dump goes on with more", {one + two + three, one + two + three + four}, {{-1, -1, -1}, {0, 0, 0, -1}}},
        {"the first log that held it is named",
         {one + two, one + two + three, one + two + three + four},
         {{-1, -1}, {0, 0, -1}, {0, 0, 1, -1}}},
        {"on another line it is at the same place", {one + two, "\r\n" + one + "\r\n" + two}, {{-1, -1}, {0, 0}}},
        {"an erase in between: entry 1 anew, at another minute",
         {one + two, "1 16-3-26 7:00  WATERED POD 2 WITH 150 mL OF WATER.\r\n"},
         {{-1, -1}, {-1}}},
        {"the same contents at another place", {one, "7 14-3-26 6:00  WATERED POD 2 WITH 150 mL OF WATER.\r\n"}, {{-1}, {-1}}},
        {"alike inside one log stay separate", {one + one + one, one + one}, {{-1, -1, -1}, {0, 0}}},
        {"a log that repeats nothing", {one, two + three}, {{-1}, {-1, -1}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(earlier_logs(r.logs), r.earlier);
    }
}

TEST(RepeatedRecords, EveryFieldOfTheEventTellsRecordsApart) {
    // Each line against one that differs from it in a single field.
    struct row {
        const char* line;
        const char* other;
    };
    const row rows[] = {
        {"1 14-3-26 6:00  LOCKOUT ISSUED: 1.", "1 14-3-26 6:00  LOCKOUT ISSUED: 2."},
        {"1 14-3-26 6:00  LOCKOUT ISSUED: 1.", "1 14-3-26 6:01  LOCKOUT ISSUED: 1."},
        {"1 14-3-26 6:00  LOCKOUT ISSUED: 1.", "1 14-3-27 6:00  LOCKOUT ISSUED: 1."},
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
        EXPECT_EQ(earlier_logs({line, other, line, other}), (std::vector<std::vector<int>>{{-1}, {-1}, {0}, {1}}));
    }
}

TEST(RepeatedRecords, ManyDumpsEachRepeatingThePreviousOne) {
    // A unit's history of 3,000 records dumped every 40 records, holding its
    // last 256: each log repeats what the one before held and goes on.
    std::vector<history_record> history(3000);
    for (std::size_t i = 0; i < history.size(); ++i) {
        history[i] = {static_cast<byte>(1 + i % 28), 3, 26, static_cast<byte>(i / 60 % 24), static_cast<byte>(i % 60), 1,
                      static_cast<byte>(i % 6), static_cast<byte>(i % 251), static_cast<byte>(i / 251)};
    }
    // The table grown as records come, or made for them all at once.
    for (const std::size_t reserved : {std::size_t{0}, history.size()}) {
        SCOPED_TRACE(reserved);
        repeated_records repeats;
        repeats.reserve(reserved);
        std::size_t repeated = 0, new_ones = 0;
        std::size_t first = 0;
        for (std::size_t end = 40, log = 0; end <= history.size(); end += 40, ++log) {
            // An erase after every 1,000 records: the numbers start at 1 again.
            const std::size_t erased_at = (end - 1) / 1000 * 1000;
            const std::size_t start = std::max(end > 256 ? end - 256 : 0, erased_at);
            std::ostringstream text(std::ios::binary);
            wirte_history_file(text, {history.begin() + static_cast<long>(start), history.begin() + static_cast<long>(end)});
            std::vector<history_entry> entries = read_history_log(text.str()).entries;
            // The log numbers from 1 at the unit's first record since its erase.
            for (history_entry& e : entries) e.number += static_cast<long long>(start - erased_at);
            repeats.start_log();
            for (const history_entry& e : entries) {
                const auto earlier = repeats.earlier_log(e);
                const std::size_t record = erased_at + static_cast<std::size_t>(e.number) - 1;
                EXPECT_EQ(earlier.has_value(), record < first) << "log " << log << ", entry " << e.number;
                if (earlier) {
                    // The log that first held it: the one whose last 40 records it was among.
                    EXPECT_EQ(*earlier, record / 40) << "log " << log << ", entry " << e.number;
                    ++repeated;
                } else {
                    ++new_ones;
                }
            }
            first = end;
        }
        EXPECT_EQ(new_ones, history.size());
        EXPECT_GT(repeated, new_ones);
    }
}
