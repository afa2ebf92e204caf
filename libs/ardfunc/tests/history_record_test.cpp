// The record decoder against records written out by hand.
#include <gtest/gtest.h>

#include "ardfunc/history_record.hpp"

using namespace ardfunc;

namespace {

// An entry stamped 1-2-3 4:5 with the event's fields set by `fields`.
template <typename Fields>
history_entry entry(history_event event, Fields fields) {
    history_entry e;
    e.stamp = {1, 2, 3, 4, 5};
    e.event = event;
    fields(e);
    return e;
}

}  // namespace

TEST(HistoryRecord, DecodesEveryEventAndKeepsUnknownOnesWhole) {
    using ev = history_event;
    struct row {
        const char* what;
        history_record record;
        history_entry expected;
    };
    const row rows[] = {
        {"lockout", {1, 2, 3, 4, 5, 0, 9}, entry(ev::lockout, [](history_entry& e) { e.lockout = 9; })},
        {"watered, 16-bit water low byte first", {1, 2, 3, 4, 5, 1, 2, 44, 1},
         entry(ev::watered, [](history_entry& e) { e.pod = 2, e.water_ml = 300; })},
        {"watering failed", {1, 2, 3, 4, 5, 2, 3, 7, 7}, entry(ev::watering_failed, [](history_entry& e) { e.pod = 3; })},
        {"slave sensors, floats of four bytes", {1, 2, 3, 4, 5, 3, 1, 200, 0, 0, 172, 65, 0, 0, 33, 66},
         entry(ev::slave_sensors,
               [](history_entry& e) {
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
                   e.stamp = {31, 12, 99, 23, 59};
                   e.unknown_type = 255;
                   e.unknown_data = std::array<int, 10>{0, 0, 0, 0, 0, 0, 0, 0, 0, 255};
               })},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(decode_history_record(r.record), r.expected);
        EXPECT_EQ(history_event_type(r.expected.event),
                  r.expected.event == ev::unknown ? std::nullopt : std::optional<byte>(r.record[5]));
    }
}
