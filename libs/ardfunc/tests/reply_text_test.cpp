// SPDX-License-Identifier: MIT
// Query replies in the words the master panel and podctl share.
#include <gtest/gtest.h>

#include "ardfunc/reply_text.hpp"

using namespace ardfunc;

TEST(ReplyText, ASensorReplyIsTheReadingOrItsBytesAndWhyNot) {
    // After the length and the unit come one byte of light, two little-endian floats and the end
    // byte: 0 0 172 65 is 0x41AC0000, which is 21.5.
    const frame slave_1_reading = {11, 1, 200, 0, 0, 172, 65, 0, 0, 33, 66, 250};  // 200 lux, 21.5 °C, 40.25 %
    const frame pod_5_reading = {8, 5, 0, 0, 188, 65, 16, 2, 250};                   // 23.5 °C, 528
    struct row {
        watched_unit unit;
        reply buf;
        const char* text;
    };
    // Units count from 0 in the frames and from 1 in the words, so unit byte 1 reads as slave 2. A
    // reply that cannot be shown as the asked unit's reading is given as its bytes, in decimal and
    // hex, with the reason.
    const row rows[] = {
        {{history_event::slave_sensors, 1}, slave_1_reading, "Light 200 lux · air 21.5 °C · humidity 40.2 %"},
        {{history_event::pod_sensors, 5}, pod_5_reading, "Soil 23.5 °C · moisture 528"},
        {{history_event::slave_sensors, 2}, slave_1_reading,
         "11 1 200 0 0 172 65 0 0 33 66 250  (0B 01 C8 00 00 AC 41 00 00 21 42 FA)  a reading of slave 2"},
        {{history_event::slave_sensors, 5}, pod_5_reading,
         "8 5 0 0 188 65 16 2 250  (08 05 00 00 BC 41 10 02 FA)  not in the expected layout"},
        {{history_event::pod_sensors, 5}, frame{8, 5, 0, 0}, "8 5 0 0  (08 05 00 00)  not in the expected layout"},
        {{history_event::pod_sensors, 5}, std::nullopt, "no reply"},
    };
    for (const row& r : rows) EXPECT_EQ(sensor_reply_text(r.unit, r.buf), r.text);
}

TEST(ReplyText, TheParametersAreNamedAsFarAsTheTableKnowsThem) {
    struct row {
        reply buf;
        const char* text;
    };
    // Pod bytes hold slaves counted from 0, so 5 reads as Slave 6. Bytes beyond the sixth pod are
    // named by their place in the frame with the length byte as 0. A frame cut short is shown as
    // raw bytes.
    const row rows[] = {
        {frame{9, 12, 1, 0, 0, 1, 1, 2, 5, 250},
         "pump constant 12 · water mode 1 · pod 1: Slave 1 · pod 2: Slave 1 · pod 3: Slave 2 · pod 4: Slave 2 · "
         "pod 5: Slave 3 · pod 6: Slave 6"},
        {frame{4, 12, 1, 7, 250}, "pump constant 12 · water mode 1 · pod 1: Slave 8"},
        {frame{11, 12, 1, 0, 0, 1, 1, 2, 2, 4, 9, 250},
         "pump constant 12 · water mode 1 · pod 1: Slave 1 · pod 2: Slave 1 · pod 3: Slave 2 · pod 4: Slave 2 · "
         "pod 5: Slave 3 · pod 6: Slave 3 · byte 9: 4 · byte 10: 9"},
        {frame{9, 12, 1}, "9 12 1  (09 0C 01)"},
        {std::nullopt, "no reply"},
    };
    for (const row& r : rows) EXPECT_EQ(parameters_reply_text(r.buf), r.text);
}
