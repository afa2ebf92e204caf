// SPDX-License-Identifier: MIT
// Sensor rounds against a scripted port: readings decoded or missing, the
// shortest interval a line serves, intervals as typed.
#include <gtest/gtest.h>

#include <sstream>

#include "ardfunc/sensor_watch.hpp"
#include "test_support/scripted_port.hpp"

using namespace ardfunc;
using namespace std::chrono_literals;

// Each unit's query, its reply decoded only when it is a reading of that very
// unit: a late reply of another, an acknowledgement, silence give no entry and say why.
TEST(SensorWatch, ReadsEachUnitsQueryAndTakesOnlyAReadingOfThatUnit) {
    const frame slave_1_reading = {11, 1, 200, 0, 0, 172, 65, 0, 0, 33, 66, 250};  // 200 lux, 21.5 °C, 40.25 %
    // Moisture is the little-endian pair 16 2: 16 + 2 × 256 = 528.
    const frame pod_5_reading = {8, 5, 0, 0, 188, 65, 16, 2, 250};                   // 23.5 °C, 528
    struct row {
        const char* name;
        watched_unit unit;
        std::optional<frame> reply;  // nothing: silent
        frame request;
        std::optional<history_entry> expected;  // the reading's values
        std::string missing;
    };
    // Only the measured values and the unit are set. The whole entry is compared, so read_sensors
    // must leave number and stamp at their defaults; stamped_reading fills those in later.
    history_entry slave_1;
    slave_1.event = history_event::slave_sensors;
    slave_1.slave = 1;
    slave_1.light_lux = 200;
    slave_1.air_temperature_c = 21.5;
    slave_1.air_humidity_percent = 40.25;
    history_entry pod_5;
    pod_5.event = history_event::pod_sensors;
    pod_5.pod = 5;
    pod_5.soil_temperature_c = 23.5;
    pod_5.soil_moisture = 528;
    // A request is 11 for a slave or 12 for a pod, the unit counted from 0, and five zeros. In the
    // row of a pod's reading for a slave the unit byte 5 matches, so it is the form of the reply
    // that must rule it out.
    const row rows[] = {
        {"slave", {history_event::slave_sensors, 1}, slave_1_reading, {11, 1, 0, 0, 0, 0, 0}, slave_1, ""},
        {"pod", {history_event::pod_sensors, 5}, pod_5_reading, {12, 5, 0, 0, 0, 0, 0}, pod_5, ""},
        {"another slave's reading", {history_event::slave_sensors, 3}, slave_1_reading, {11, 3, 0, 0, 0, 0, 0},
         std::nullopt, "a reading of slave 2"},
        {"another pod's reading", {history_event::pod_sensors, 0}, pod_5_reading, {12, 0, 0, 0, 0, 0, 0}, std::nullopt,
         "a reading of pod 6"},
        {"a pod's reading for a slave", {history_event::slave_sensors, 5}, pod_5_reading, {11, 5, 0, 0, 0, 0, 0},
         std::nullopt, "not a reading"},
        {"an acknowledgement", {history_event::pod_sensors, 2}, frame{2, 55, 250}, {12, 2, 0, 0, 0, 0, 0}, std::nullopt,
         "not a reading"},
        {"zero length", {history_event::pod_sensors, 2}, frame{0}, {12, 2, 0, 0, 0, 0, 0}, std::nullopt, "zero length"},
        {"silent", {history_event::slave_sensors, 0}, std::nullopt, {11, 0, 0, 0, 0, 0, 0}, std::nullopt, "no reply"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        test_support::scripted_port port;
        if (r.reply) port.bytes(*r.reply);
        const sensor_reading reading = read_sensors(port, r.unit);
        // Exactly one request goes out in every case, so silence or a wrong answer does not lead
        // to a second try.
        EXPECT_EQ(port.writes, std::vector<frame>{r.request});
        EXPECT_EQ(reading.unit, r.unit);
        EXPECT_EQ(reading.entry, r.expected);
        EXPECT_EQ(missing_reading_text(reading), r.missing);
    }
}

TEST(SensorWatch, ShortestIntervalIsTheWireTimeAndATimeOutPerUnit) {
    const auto one_slave = watched_units(std::vector{0}, {});
    const auto slave_and_pod = watched_units(std::vector{0}, std::vector{0});
    struct row {
        std::vector<watched_unit> units;
        long long speed;
        std::chrono::milliseconds timeout, expected;
    };
    // A slave costs 7 request and 12 reply bytes, a pod 7 and 9, at ten bits a byte. One slave and
    // one pod at 9600 thus need 350 bits, 36.5 ms, plus two time-outs of 1000 ms; 2036.5 is
    // rounded up to 2100. No units need no time at all.
    const row rows[] = {
        {one_slave, 9600, 1000ms, 1100ms},  // 19 bytes, 190 bits: 19.8 ms, the sum rounded up to a tenth
        {slave_and_pod, 9600, 1000ms, 2100ms},  // 35 bytes: 36.5 ms
        {slave_and_pod, 115200, 50ms, 200ms},   // 350 bits: 3.04 ms
        {{}, 9600, 1000ms, 0ms},
        {every_watched_unit(), 1200, 1000ms, 13800ms},  // 1750 ms of wire: 6 × 19 + 6 × 16 = 210 bytes at 120 a second
    };
    for (const row& r : rows) EXPECT_EQ(shortest_watch_interval(r.units, r.speed, r.timeout), r.expected) << r.speed;
}

TEST(SensorWatch, IntervalsAreReadAsSecondsInWholeMilliseconds) {
    struct row {
        const char* text;
        std::optional<std::chrono::milliseconds> expected;
    };
    // Rounding goes up, so an interval is never shorter than typed, and the limits hold after it:
    // 86400 is accepted while 86400.0001 is not. The long 2.125 row has its last digit far beyond
    // what a double can hold, so the text has to be judged digit by digit. The row of nines does
    // not fit in 64 bits and must be refused, not wrapped.
    const row rows[] = {
        {"10", 10s}, {"0.5", 500ms}, {".25", 250ms}, {"2.125", 2125ms}, {"86400", 86400s},
        // Decimals past the thousandths: no more, or a part of a millisecond rounded up.
        {"10.0000", 10s}, {"0.0001", 1ms}, {"1.0005", 1001ms}, {"2.1250000000000000000000001", 2126ms},
        {"0", std::nullopt}, {"0.000", std::nullopt}, {"0.00000", std::nullopt}, {"", std::nullopt},
        {".", std::nullopt}, {"1.", std::nullopt}, {"-1", std::nullopt}, {"1e3", std::nullopt}, {" 5", std::nullopt},
        {"1.00x", std::nullopt}, {"86401", std::nullopt}, {"86400.0001", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const row& r : rows) EXPECT_EQ(parse_interval_seconds(r.text), r.expected) << r.text;
    // The text is rounded up to a tenth of a second, so a shown shortest interval is never below
    // the real one: 1201 ms becomes 1.3, not 1.2.
    EXPECT_EQ(interval_seconds_text(10000ms), "10");
    EXPECT_EQ(interval_seconds_text(1201ms), "1.3");
    EXPECT_EQ(interval_seconds_text(104ms), "0.2");
}

TEST(SensorWatch, AStampedReadingCarriesItsRoundAndTheLocalTimeAsAUnitStampsIt) {
    history_entry reading;
    reading.event = history_event::pod_sensors;
    reading.pod = 2;
    std::tm local{};
    // tm counts years from 1900 and months from 0, so month 2 is March and comes out as 3 in the
    // stamp, with the year as 26.
    local.tm_year = 2026 - 1900, local.tm_mon = 2, local.tm_mday = 14, local.tm_hour = 6, local.tm_min = 5;
    // A negative value lets mktime work out whether summer time applies. Going from local time and
    // back to it keeps the test independent of the machine's time zone.
    local.tm_isdst = -1;
    const history_entry e = stamped_reading(reading, 3, std::mktime(&local));
    EXPECT_EQ(e.number, 3);
    EXPECT_EQ(e.stamp, (std::array<int, 5>{14, 3, 26, 6, 5}));
    EXPECT_EQ(e.pod, 2);
}

// Rounds seconds apart keep their order in the CSV: its date time is to the second.
TEST(SensorWatch, AReadingsRowIsStampedToTheSecond) {
    history_entry reading;
    reading.event = history_event::slave_sensors;
    reading.slave = 1;
    reading.light_lux = 7;
    std::tm local{};
    local.tm_year = 2026 - 1900, local.tm_mon = 2, local.tm_mday = 14, local.tm_hour = 6, local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    std::ostringstream out;
    {
        // The inner block ends the writer's life before the text is read.
        history_csv_writer csv(out);
        csv.start_log("/dev/ttyUSB0");
        write_reading_row(csv, reading, 4, std::mktime(&local));
    }
    const std::string text = out.str();
    // Skips the heading line and its \r\n, so the check starts at the first reading.
    const std::string row = text.substr(text.find("\r\n") + 2);
    // The time stands in the row twice: as the numbers 14,3,26,6,5, which end at the minute, and
    // as a date time that also carries the 9 seconds.
    EXPECT_TRUE(row.starts_with("/dev/ttyUSB0,4,14,3,26,6,5,2026-03-14T06:05:09,slave sensors,3,1,2,")) << row;
}
