// SPDX-License-Identifier: MIT
// The record decoder against records written out by hand.
#include <gtest/gtest.h>

#include "ardfunc/history_record.hpp"

using namespace ardfunc;

namespace {

// An entry stamped 1-2-3 4:5 with the event's fields set by `fields`.
template <typename Fields>
history_entry entry(history_event event, Fields fields) {
    // A fresh entry keeps its defaults in whatever `fields` leaves alone, so a decoder that also
    // filled in a field of another event would no longer match.
    history_entry e;
    e.stamp = {1, 2, 3, 4, 5};
    e.event = event;
    // Runs last so that a row can replace the common stamp as well, as the row for type 255 does.
    fields(e);
    return e;
}

}  // namespace

// A record here is five stamp bytes, the event type at index 5, then the event's own data. Types 0
// to 4 pick a known layout; 5 and 255 fall outside it and must keep both the type and all ten data
// bytes. Numbers of several bytes come low byte first: 44, 1 is 44 + 1 * 256 = 300.
TEST(HistoryRecord, DecodesEveryEventAndKeepsUnknownOnesWhole) {
    using ev = history_event;
    struct row {
        const char* what;
        history_record record;
        history_entry expected;
    };
    // Some rows end in bytes their event does not use, such as 7, 7 after the failed watering's
    // pod and 9, 9, 9 after the moisture. The expected entries leave them out, so the decoder has
    // to ignore them.
    const row rows[] = {
        {"lockout", {1, 2, 3, 4, 5, 0, 9}, entry(ev::lockout, [](history_entry& e) { e.lockout = 9; })},
        {"watered, 16-bit water low byte first", {1, 2, 3, 4, 5, 1, 2, 44, 1},
         entry(ev::watered, [](history_entry& e) { e.pod = 2, e.water_ml = 300; })},
        {"watering failed", {1, 2, 3, 4, 5, 2, 3, 7, 7}, entry(ev::watering_failed, [](history_entry& e) { e.pod = 3; })},
        {"slave sensors, floats of four bytes", {1, 2, 3, 4, 5, 3, 1, 200, 0, 0, 172, 65, 0, 0, 33, 66},
         entry(ev::slave_sensors,
               [](history_entry& e) {
                   // The floats are IEEE 754, low byte first: 0, 0, 172, 65 is 0x41AC0000, which
                   // is 21.5, and 0, 0, 33, 66 is 0x42210000, which is 40.25. Light takes a single
                   // byte.
                   e.slave = 1, e.light_lux = 200, e.air_temperature_c = 21.5, e.air_humidity_percent = 40.25;
               })},
        {"pod sensors", {1, 2, 3, 4, 5, 4, 5, 0, 0, 188, 65, 16, 2, 9, 9, 9},
         entry(ev::pod_sensors, [](history_entry& e) { e.pod = 5, e.soil_temperature_c = 23.5, e.soil_moisture = 528; })},
        {"unknown type 5", {1, 2, 3, 4, 5, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         entry(ev::unknown,
               [](history_entry& e) {
                   e.unknown_type = 5;
                   e.unknown_data = std::array<int, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
               })},
        {"unknown type 255, stamp as stored", {31, 12, 99, 23, 59, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255},
         entry(ev::unknown,
               [](history_entry& e) {
                   // The stamp's numbers pass through unchanged: 99 stays 99 and is not turned
                   // into a longer year.
                   e.stamp = {31, 12, 99, 23, 59};
                   e.unknown_type = 255;
                   e.unknown_data = std::array<int, 10>{0, 0, 0, 0, 0, 0, 0, 0, 0, 255};
               })},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(decode_history_record(r.record), r.expected);
        // The reverse mapping has to give back the type byte the record was decoded from. The
        // unknown event stands for many types, so it maps to none.
        EXPECT_EQ(history_event_type(r.expected.event),
                  r.expected.event == ev::unknown ? std::nullopt : std::optional<byte>(r.record[5]));
    }
}

// The first byte counts the bytes after it, end marker 250 included: a slave's reply is 1 + 1 + 4
// + 4 + 1 = 11, a pod's 1 + 4 + 2 + 1 = 8. The rows without text each break the announced length,
// the layout's size, the end marker or the choice of event, and must give no reading at all rather
// than a partial one.
TEST(SensorReply, DecodesWithTheRecordsLayoutOnlyWhatFitsItExactly) {
    using ev = history_event;
    struct row {
        const char* what;
        history_event event;
        frame bytes;  // empty for no reply
        std::optional<std::string> text;  // nothing when the reply does not fit
    };
    // 22.0 is 00 00 B0 41, 50.0 is 00 00 48 42, 17.75 is 00 00 8E 41, -5.5 is 00 00 B0 C0.
    const row rows[] = {
        {"slave", ev::slave_sensors, {11, 1, 122, 0, 0, 176, 65, 0, 0, 72, 66, 250},
         "Light 122 lux · air 22.0 °C · humidity 50.0 %"},
        {"pod, moisture low byte first", ev::pod_sensors, {8, 2, 0, 0, 142, 65, 28, 2, 250},
         "Soil 17.8 °C · moisture 540"},
        {"pod below freezing", ev::pod_sensors, {8, 0, 0, 0, 176, 192, 0, 0, 250}, "Soil -5.5 °C · moisture 0"},
        {"slave one byte short", ev::slave_sensors, {10, 1, 122, 0, 0, 176, 65, 0, 0, 72, 250}, std::nullopt},
        {"slave one byte long", ev::slave_sensors, {12, 1, 122, 0, 0, 176, 65, 0, 0, 72, 66, 0, 250}, std::nullopt},
        {"a pod's reply read as a slave's", ev::slave_sensors, {8, 2, 0, 0, 142, 65, 28, 2, 250}, std::nullopt},
        {"wrong end marker", ev::pod_sensors, {8, 2, 0, 0, 142, 65, 28, 2, 251}, std::nullopt},
        {"fewer bytes than announced", ev::pod_sensors, {8, 2, 0, 0, 142}, std::nullopt},
        {"the acknowledgement", ev::pod_sensors, {2, 55, 250}, std::nullopt},
        {"zero length", ev::slave_sensors, {0}, std::nullopt},
        {"no reply", ev::slave_sensors, {}, std::nullopt},
        {"an event no query answers with", ev::unknown, {2, 55, 250}, std::nullopt},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // The reply carries no event type, so the caller names the event it asked for. A row
        // without bytes passes a default reply, not one holding an empty frame.
        const std::optional<history_entry> reading = decode_sensor_reply(r.event, r.bytes.empty() ? reply{} : reply{r.bytes});
        // Has to stop the test on a mismatch: once it holds, a reading present means a text
        // present, and both can be dereferenced below.
        ASSERT_EQ(reading.has_value(), r.text.has_value());
        if (!reading) continue;
        EXPECT_EQ(reading->event, r.event);
        EXPECT_EQ(sensor_reading_text(*reading), *r.text);
    }
}

// The readable text leaves out the unit's number and rounds to one decimal, 17.75 becoming "17.8",
// so those values are checked here on the entry itself. Exact comparison works because the chosen
// numbers have exact binary forms.
TEST(SensorReply, HoldsTheUnitItCameFromAndTheValuesUnrounded) {
    const auto slave = decode_sensor_reply(history_event::slave_sensors, frame{11, 5, 200, 0, 0, 172, 65, 0, 0, 33, 66, 250});
    ASSERT_TRUE(slave);
    EXPECT_EQ(slave->slave, 5);
    EXPECT_EQ(slave->light_lux, 200);
    EXPECT_EQ(slave->air_temperature_c, 21.5);
    EXPECT_EQ(slave->air_humidity_percent, 40.25);
    const auto pod = decode_sensor_reply(history_event::pod_sensors, frame{8, 3, 0, 0, 142, 65, 16, 2, 250});
    ASSERT_TRUE(pod);
    EXPECT_EQ(pod->pod, 3);
    EXPECT_EQ(pod->soil_temperature_c, 17.75);
    EXPECT_EQ(pod->soil_moisture, 528);
}
