// SPDX-License-Identifier: MIT
// Sensor rounds against a scripted port: readings decoded or missing, the
// shortest interval a line serves, intervals as typed.
#include <gtest/gtest.h>

#include "ardfunc/sensor_watch.hpp"
#include "test_support/scripted_port.hpp"

using namespace ardfunc;
using namespace std::chrono_literals;

TEST(SensorWatch, ReadsEachUnitsQueryAndDecodesOnlyItsOwnLayout) {
    test_support::scripted_port port;
    port.bytes({11, 1, 200, 0, 0, 172, 65, 0, 0, 33, 66, 250})  // slave 1: 200 lux, 21.5 °C, 40.25 %
        .bytes({8, 5, 0, 0, 188, 65, 16, 2, 250})                 // pod 5: 23.5 °C, 528
        .bytes({2, 55, 250})                                      // an acknowledgement is no reading
        .silent();
    const auto units = watched_units(std::vector{1}, std::vector{5, 2, 3});
    std::vector<sensor_reading> readings;
    for (const watched_unit& u : units) readings.push_back(read_sensors(port, u));

    ASSERT_EQ(port.writes.size(), 4u);
    EXPECT_EQ(port.writes[0], (frame{11, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(port.writes[1], (frame{12, 5, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(readings[0].entry);
    EXPECT_EQ(readings[0].entry->slave, 1);
    EXPECT_EQ(readings[0].entry->light_lux, 200);
    EXPECT_DOUBLE_EQ(readings[0].entry->air_humidity_percent, 40.25);
    ASSERT_TRUE(readings[1].entry);
    EXPECT_EQ(readings[1].entry->soil_moisture, 528);
    EXPECT_FALSE(readings[2].entry);
    EXPECT_EQ(readings[2].reply.status, reply_status::received);
    EXPECT_FALSE(readings[3].entry);
    EXPECT_EQ(readings[3].reply.status, reply_status::no_reply);
}

TEST(SensorWatch, ShortestIntervalIsTheWireTimeAndATimeOutPerUnit) {
    const auto one_slave = watched_units(std::vector{0}, {});
    const auto slave_and_pod = watched_units(std::vector{0}, std::vector{0});
    struct row {
        std::vector<watched_unit> units;
        long long speed;
        std::chrono::milliseconds timeout, expected;
    };
    const row rows[] = {
        {one_slave, 9600, 1000ms, 1100ms},  // 19 bytes, 190 bits: 19.8 ms, the sum rounded up to a tenth
        {slave_and_pod, 9600, 1000ms, 2100ms},  // 35 bytes: 36.5 ms
        {slave_and_pod, 115200, 50ms, 200ms},   // 350 bits: 3.04 ms
        {{}, 9600, 1000ms, 0ms},
        {every_watched_unit(), 1200, 1000ms, 13800ms},  // 1750 ms of wire: 6 × 19 + 6 × 16 = 210 bytes at 120 a second
    };
    for (const row& r : rows) EXPECT_EQ(shortest_watch_interval(r.units, r.speed, r.timeout), r.expected) << r.speed;
}

TEST(SensorWatch, IntervalsAreReadAsSecondsWithAtMostThreeDecimals) {
    struct row {
        const char* text;
        std::optional<std::chrono::milliseconds> expected;
    };
    const row rows[] = {
        {"10", 10s}, {"0.5", 500ms}, {".25", 250ms}, {"2.125", 2125ms}, {"86400", 86400s},
        {"0", std::nullopt}, {"0.000", std::nullopt}, {"", std::nullopt}, {".", std::nullopt}, {"1.", std::nullopt},
        {"1.0005", std::nullopt}, {"-1", std::nullopt}, {"1e3", std::nullopt}, {" 5", std::nullopt},
        {"86401", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const row& r : rows) EXPECT_EQ(parse_interval_seconds(r.text), r.expected) << r.text;
    EXPECT_EQ(interval_seconds_text(10000ms), "10");
    EXPECT_EQ(interval_seconds_text(1201ms), "1.3");
    EXPECT_EQ(interval_seconds_text(104ms), "0.2");
}

TEST(SensorWatch, AStampedReadingCarriesItsRoundAndTheLocalTimeAsAUnitStampsIt) {
    history_entry reading;
    reading.event = history_event::pod_sensors;
    reading.pod = 2;
    std::tm local{};
    local.tm_year = 2026 - 1900, local.tm_mon = 2, local.tm_mday = 14, local.tm_hour = 6, local.tm_min = 5;
    local.tm_isdst = -1;
    const history_entry e = stamped_reading(reading, 3, std::mktime(&local));
    EXPECT_EQ(e.number, 3);
    EXPECT_EQ(e.stamp, (std::array<int, 5>{14, 3, 26, 6, 5}));
    EXPECT_EQ(e.pod, 2);
}
