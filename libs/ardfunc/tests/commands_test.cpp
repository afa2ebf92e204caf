// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>

#include "ardfunc/commands.hpp"
#include "ardfunc/parameters.hpp"
#include "ardfunc/report.hpp"
#include "test_support/messages.hpp"
#include "test_support/scripted_port.hpp"

using namespace ardfunc;
using namespace test_support;

namespace {

// What the user is told, and the reply a query hands back.
struct seen {
    std::vector<box> boxes;
    // Stays empty for acknowledged commands, whose reply is judged and turned into a box instead.
    reply handed_back;
};

// One command with fixed arguments, the bytes it must send and the texts that must follow. The two
// texts are either both set or, for a query, both null; the test branches on success alone.
struct command_case {
    const char* name;
    std::function<seen(ser_com&)> call;
    frame expected_frame;
    const char* success;  // nullptr for a query
    const char* failure;
};

// Wraps a command whose outcome is success or failure: the command runs on the given port and its
// outcome goes straight into report, leaving the reply of seen empty.
template <typename F>
std::function<seen(ser_com&)> ack(F f) {
    return [f](ser_com& p) { return seen{report(f(p)), {}}; };
}
// Wraps a query. The outcome is kept in a local because it is used twice, once for the boxes and
// once for the reply bytes, while the request may be sent just once.
template <typename F>
std::function<seen(ser_com&)> asked(F f) {
    return [f](ser_com& p) {
        const reply_outcome r = f(p);
        return seen{report(r), r.buf()};
    };
}

// The first byte of a frame is the command's number and the arguments follow, filled up with zeros
// to seven bytes; config_slave sends three bytes and shares the number 1 with recalib_tank_sensor.
// A water amount goes out low byte first, so 300 becomes 44, 1. Pods count from 0 on the wire and
// from 1 in the texts: pod 2 is reported as pod 3. The texts are compared character for character,
// so a change of wording in the library has to be made here too.
std::vector<command_case> command_cases() {
    return {
        {"recalib_tank_sensor", ack([](ser_com& p) { return recalib_tank_sensor(p); }), {1, 0, 0, 0, 0, 0, 0},
         "Calibrated successfully.", "Calibration failed."},
        {"set_time", ack([](ser_com& p) { return set_time(p, 30, 15, 8, 24, 12, 20); }), {2, 30, 15, 8, 24, 12, 20},
         "Time set successfully.", "Time set failed."},
        {"change_pump_const", ack([](ser_com& p) { return change_pump_const(p, 77); }), {3, 77, 0, 0, 0, 0, 0},
         "Pump constant set successfully.", "Pump constant set failed."},
        {"change_pods_param", ack([](ser_com& p) { return change_pods_param(p, 1, 2, 3, 4, 5, 6); }), {4, 1, 2, 3, 4, 5, 6},
         "Pods assign to slaves successfully.", "Pods assignment failed."},
        {"set_pod_cd", ack([](ser_com& p) { return set_pod_cd(p, 0, 90); }), {5, 0, 90, 0, 0, 0, 0},
         "Cooldown time changed for pod 1.", "Cooldown time set failed."},
        {"set_pod_water_amount", ack([](ser_com& p) { return set_pod_water_amount(p, 2, 300); }), {6, 2, 44, 1, 0, 0, 0},
         "Water amout per shot changed for pod 3.", "Water amout per shot change failed."},
        {"set_pod_water_amount pod 5", ack([](ser_com& p) { return set_pod_water_amount(p, 5, 65535); }),
         {6, 5, 255, 255, 0, 0, 0}, "Water amout per shot changed for pod 6.", "Water amout per shot change failed."},
        {"set_pod_moist_level", ack([](ser_com& p) { return set_pod_moist_level(p, 1, 16, 2); }), {7, 1, 16, 2, 0, 0, 0},
         "Minimum soil moisture level is changed for pod 2.", "Moisture level set failed."},
        {"clean_master_his", ack([](ser_com& p) { return clean_master_his(p); }), {8, 0, 0, 0, 0, 0, 0},
         "Master log history erased", "Failed to erase history."},
        {"clean_slave_his", ack([](ser_com& p) { return clean_slave_his(p, 3); }), {9, 3, 0, 0, 0, 0, 0},
         "Slave log history erased", "Failed to erase history."},
        {"change_water_mode", ack([](ser_com& p) { return change_water_mode(p, 2); }), {10, 2, 0, 0, 0, 0, 0},
         "Mode changed.", "Mode change has failed."},
        {"slave_sensors", asked([](ser_com& p) { return slave_sensors(p, 4); }), {11, 4, 0, 0, 0, 0, 0}, nullptr, nullptr},
        {"pod_sensors", asked([](ser_com& p) { return pod_sensors(p, 9); }), {12, 9, 0, 0, 0, 0, 0}, nullptr, nullptr},
        {"lockout_reset", ack([](ser_com& p) { return lockout_reset(p); }), {14, 0, 0, 0, 0, 0, 0}, "Lockout reset.",
         "Lockout reset has failed."},
        {"read_param", asked([](ser_com& p) { return read_param(p); }), {15, 0, 0, 0, 0, 0, 0}, nullptr, nullptr},
        {"force_water", ack([](ser_com& p) { return force_water(p, 255); }), {16, 255, 0, 0, 0, 0, 0},
         "Watering operation success.", "Watering operation failed."},
        {"config_slave", ack([](ser_com& p) { return config_slave(p, 0, 4); }), {1, 0, 4}, "Slave configuration successful",
         "Slave configuration failed."},
    };
}

// A reply the port plays back, with a name for the failure trace. No bytes at all stands for a
// device that does not answer.
struct answer_case {
    const char* name;
    std::vector<byte> reply_bytes;
};

}  // namespace

// Runs the whole table against three answers: the acknowledgement 2, 55, 250, a different reply
// that also ends in 250, and silence. Frame and port events must be the same whatever the answer
// is.
TEST(Commands, FramesAndReportsForEveryAnswer) {
    const answer_case answers[] = {{"acknowledged", {2, 55, 250}}, {"other reply", {1, 250}}, {"no reply", {}}};
    for (const command_case& c : command_cases()) {
        for (const answer_case& a : answers) {
            SCOPED_TRACE(std::string(c.name) + ", " + a.name);
            // A fresh port for each pair, so that the counts and events below belong to a single
            // call.
            scripted_port port;
            port.bytes(a.reply_bytes);
            const seen got = c.call(port);
            // Fatal on purpose of the next line: writes[0] must exist before it is read.
            ASSERT_EQ(port.writes.size(), 1u);
            EXPECT_EQ(port.writes[0], c.expected_frame);
            EXPECT_EQ(port.events, "dw");  // pending input discarded right before the request

            std::vector<box> expected_boxes;
            // Silence is reported first, for queries and commands alike. A command then adds its
            // own failure box, so it ends with two boxes where a query has one.
            if (a.reply_bytes.empty()) expected_boxes.push_back(warning("Warring", "no response"));
            if (c.success == nullptr) {
                // A query hands back the reply as it came, judging nothing.
                EXPECT_EQ(got.handed_back, a.reply_bytes.empty() ? reply{} : reply{a.reply_bytes});
            } else if (a.reply_bytes == std::vector<byte>{2, 55, 250}) {
                expected_boxes.push_back(info("Success", c.success));
            } else {
                // Reached by the other reply and by silence: a command counts as done only on the
                // exact acknowledgement.
                expected_boxes.push_back(warning("Failed", c.failure));
            }
            // Compares order as well as content, so the warning about silence has to come before
            // the failure.
            EXPECT_EQ(got.boxes, expected_boxes);
        }
    }
}

TEST(Commands, QueryReturnsAnIncompleteReplyAfterTheWarning) {
    scripted_port port;
    // Unlike the replies in the test above, this one does not end in 250.
    port.bytes({5, 20, 30});
    const reply_outcome got = pod_sensors(port, 1);
    // The bytes that did arrive are still handed back unchanged; the warning does not replace
    // them.
    EXPECT_EQ(got.buf(), (frame{5, 20, 30}));
    EXPECT_EQ(report(got), std::vector<box>{warning("Warring", "Corrupt massage from master 3.")});
}

TEST(Commands, ParametersOutsideTheirFieldAreRefusedBeforeWriting) {
    // The expected message names the parameter, its allowed range and the value that was passed.
    struct refusal { const char* name; std::function<void(ser_com&)> call; const char* message; };
    const refusal refusals[] = {
        {"byte above", [](ser_com& p) { config_slave(p, 0, 256); }, "no_pods must be between 0 and 255, got 256"},
        {"byte below", [](ser_com& p) { set_time(p, 0, 0, 0, 0, 0, -1); }, "year must be between 0 and 255, got -1"},
        {"water amount", [](ser_com& p) { set_pod_water_amount(p, 1, 65536); },
         "wat_amo must be between 0 and 65535, got 65536"},
        {"negative water amount", [](ser_com& p) { set_pod_water_amount(p, 1, -1); },
         "wat_amo must be between 0 and 65535, got -1"},
        {"query", [](ser_com& p) { pod_sensors(p, 1000); }, "pod must be between 0 and 255, got 1000"},
        // 256 + 256 * 0 would fit the level's two bytes: each byte is checked before they are put together.
        {"moisture level's low byte", [](ser_com& p) { set_pod_moist_level(p, 1, 256, 0); },
         "moi_lvl_lsb must be between 0 and 255, got 256"},
    };
    for (const refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        scripted_port port;
        try {
            r.call(port);
            // Reached only if the call returns normally. An exception of another type is not
            // caught below and fails the test through the framework.
            ADD_FAILURE() << "no exception";
        } catch (const parameter_out_of_range& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
        // A refused parameter must leave the device untouched: nothing is sent, and no reply is
        // waited for either.
        EXPECT_TRUE(port.writes.empty());
        EXPECT_EQ(port.reads, 0);
    }
}

// The two failures use separate ports and different commands: one port refuses the write, the
// other is unplugged. Both must surface as serial_error, not as a failure box.
TEST(Commands, SerialFailureEndsTheCommandAsAnException) {
    scripted_port refusing;
    refusing.refuse_writes();
    EXPECT_THROW(force_water(refusing, 1), serial_error);
    scripted_port unplugged;
    unplugged.unplugged();
    EXPECT_THROW(lockout_reset(unplugged), serial_error);
}
