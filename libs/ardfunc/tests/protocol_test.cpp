// SPDX-License-Identifier: MIT
// The protocol table: frames built from it, read back from it, and the
// request lengths a unit of each form expects.
#include <gtest/gtest.h>

#include "ardfunc/parameters.hpp"
#include "ardfunc/protocol.hpp"

using namespace ardfunc;
using namespace ardfunc::protocol;

// Takes each command through a round trip: highest values into a frame, then the values and the
// command back out of it. A command added to the table is covered without touching this test.
TEST(ProtocolTable, EveryCommandsFrameReadsBackAsItsValues) {
    for (const command& c : commands()) {
        SCOPED_TRACE(std::string(c.name) + (c.form == unit_form::slave ? " (slave)" : ""));
        std::vector<long long> values;
        for (const field& f : c.fields) values.push_back(f.high);  // every byte of every field set
        const frame send_d = build_frame(c, values);
        EXPECT_EQ(send_d.size(), frame_length(c.form));
        EXPECT_EQ(send_d[0], c.code);
        EXPECT_EQ(field_values(c, send_d), values);
        // Compares addresses, so the lookup must return the table's own element and not an equal
        // copy. For the master form's dump commands the code alone leads to dump_history,
        // whichever of them built the frame.
        EXPECT_EQ(command_for_request(c.code, c.form), c.kind == command_kind::dump && c.form == unit_form::master
                                                           ? find_command("dump_history")
                                                           : &c);
        if (c.kind == command_kind::acknowledged) {
            EXPECT_NE(c.success_text, nullptr);
            EXPECT_NE(c.failure_text, nullptr);
        }
    }
}

// As unit-sim logs requests (the wire's numbers), and as the trace shows them
// (slaves and pods as people count them).
TEST(ProtocolTable, RequestsInReadableForm) {
    // The frame's first byte is the command code and its fields follow: 44, 1 reads as 300 and 16,
    // 2 as 528. Zeros after the last field are padding and do not appear in the text, which is why
    // read_param shows only its name.
    struct row { const char* name; unit_form form; frame send_d; const char* wire; const char* shown; };
    const row rows[] = {
        {"set_pod_water_amount", unit_form::master, {6, 2, 44, 1, 0, 0, 0}, "set_pod_water_amount pod_id=2 wat_amo=300",
         "set_pod_water_amount pod_id=Pod 3 wat_amo=300"},
        {"set_pod_moist_level", unit_form::master, {7, 1, 16, 2, 0, 0, 0},
         "set_pod_moist_level pod_id=1 moi_lvl=528", "set_pod_moist_level pod_id=Pod 2 moi_lvl=528"},
        {"config_slave", unit_form::slave, {1, 2, 4}, "config_slave slave_id=2 no_pods=4",
         "config_slave slave_id=ID 3 no_pods=4"},
        {"read_param", unit_form::master, {15, 0, 0, 0, 0, 0, 0}, "read_param", "read_param"},
        {"slave_sensors", unit_form::master, {11, 0, 0, 0, 0, 0, 0}, "slave_sensors slave=0", "slave_sensors slave=Slave 1"},
        {"clean_slave_his", unit_form::master, {9, 5, 0, 0, 0, 0, 0}, "clean_slave_his salve=5", "clean_slave_his salve=Slave 6"},
        {"change_pods_param", unit_form::master, {4, 1, 0, 2, 0, 0, 5},
         "change_pods_param pod1=1 pod2=0 pod3=2 pod4=0 pod5=0 pod6=5",
         "change_pods_param pod1=Slave 2 pod2=Slave 1 pod3=Slave 3 pod4=Slave 1 pod5=Slave 1 pod6=Slave 6"},
    };
    for (const row& r : rows) {
        // The form is part of the key, and the name must exist in that form because the result is
        // dereferenced at once.
        const command& c = *find_command(r.name, r.form);
        EXPECT_EQ(describe_request(c, r.send_d), r.wire);
        // Only slave and pod numbers move up by one for people: config_slave's slave_id 2 becomes
        // "ID 3", while its no_pods stays 4.
        EXPECT_EQ(describe_request(c, r.send_d, numbering::shown), r.shown);
    }
}

TEST(ProtocolTable, TheParametersReplyHoldsWhatTheirSettersSet) {
    // In the layout's order: pump constant, water mode, then the slave number of each of the six
    // pods, counted from 0.
    const std::vector<long long> values = {12, 1, 0, 0, 1, 1, 2, 2};
    std::string named;
    for (std::size_t i = 0; const reply_byte& b : parameters_reply_layout()) {
        // `at` throws if the layout ever has more entries than there are values, so the test fails
        // instead of reading past the end.
        named += std::string(b.label) + ": " + b.value.name + "=" + shown_value(b.value, values.at(i++)) + "; ";
    }
    EXPECT_EQ(named, "pump constant: pconst=12; water mode: mode=1; pod 1: pod1=Slave 1; pod 2: pod2=Slave 1; "
                     "pod 3: pod3=Slave 2; pod 4: pod4=Slave 2; pod 5: pod5=Slave 3; pod 6: pod6=Slave 3; ");
}

// In the slave form the length depends on the code: 3 bytes for 1 and 13, but 7 for 8. The master
// form expects 7 for each code tried, 200 included.
TEST(ProtocolTable, RequestLengthsDependOnTheUnitsForm) {
    struct row { byte code; unit_form unit; std::size_t length; };
    const row rows[] = {
        {1, unit_form::slave, 3},  {13, unit_form::slave, 3}, {8, unit_form::slave, 7},
        {1, unit_form::master, 7}, {13, unit_form::master, 7}, {200, unit_form::master, 7},
    };
    // The cast makes a failure print the code as a number, where a byte would come out as a
    // character.
    for (const row& r : rows) EXPECT_EQ(request_length(r.code, r.unit), r.length) << int(r.code);
}

TEST(ProtocolTable, ValuesOutsideTheirFieldAreRefusedByName) {
    const command& water = *find_command("set_pod_water_amount");
    // 65536 is one more than two bytes can hold; cut to 16 bits it would go out as 0, so
    // build_frame must throw instead.
    EXPECT_THROW(build_frame(water, std::vector<long long>{1, 65536}), parameter_out_of_range);
    EXPECT_THROW(build_frame(water, std::vector<long long>{-1, 5}), parameter_out_of_range);
    // Values are given as on the wire, pod first, and the message counts pods from 1: 5 becomes
    // "pod 6".
    EXPECT_EQ(success_text(water, std::vector<long long>{5, 10}), "Water amout per shot changed for pod 6.");
}
