// SPDX-License-Identifier: MIT
// The trace of the line: what each library operation looks like on it.
#include <gtest/gtest.h>

#include <functional>

#include "ardfunc/commands.hpp"
#include "ardfunc/history_dump.hpp"
#include "ardfunc/traced_port.hpp"
#include "test_support/scripted_port.hpp"
#include "test_support/temp_folder.hpp"

using namespace ardfunc;
using namespace test_support;
using namespace std::chrono_literals;

namespace {

// A clock that starts at 12:04:05.123 and moves 1 ms at each reading.
struct stepping_clock {
    // Added up, this is 43,445,123 ms since midnight, which the port prints as 12:04:05.123.
    std::chrono::milliseconds now = 12h + 4min + 5s + 123ms;
    // The reading is the value before the step, so the first line is stamped .123 and the second
    // .124. The stamps expected below thus also count the readings: the port takes one for each
    // line, and an extra one would shift the stamps that follow.
    std::chrono::milliseconds operator()() { return now++; }
};

// One operation and its trace: `script` sets up what the port will answer, `operation` then runs a
// library call through the tracing port, and `lines` is what must come out, in order.
struct trace_case {
    const char* name;
    std::function<void(scripted_port&)> script;
    std::function<void(ser_com&)> operation;
    std::vector<std::string> lines;
};

// A whole reply opens with a count of the bytes after it and closes with 250: {2, 55, 250} is
// whole, {2, 55, 251} is corrupt. Lines show bytes in decimal, then in hex; 300 goes out low byte
// first as 44 1, since 44 + 1 × 256 = 300. In the slave's reading 0 0 172 65 is the single 21.5,
// and 0 0 33 66 is 40.25, shown as 40.2. Operations that lose the port or are cancelled expect the
// exception themselves, as it passes through the tracing port to the caller.
std::vector<trace_case> trace_cases() {
    return {
        {"acknowledged", [](scripted_port& p) { p.bytes({2, 55, 250}); },
         [](ser_com& p) { set_pod_water_amount(p, 2, 300); },
         {"12:04:05.123  -> set_pod_water_amount pod_id=Pod 3 wat_amo=300  6 2 44 1 0 0 0  (06 02 2C 01 00 00 00)",
          "12:04:05.124  <- ack  2 55 250  (02 37 FA)"}},
        {"refused", [](scripted_port& p) { p.bytes({1, 250}); }, [](ser_com& p) { clean_slave_his(p, 1); },
         {"12:04:05.123  -> clean_slave_his salve=Slave 2  9 1 0 0 0 0 0  (09 01 00 00 00 00 00)",
          "12:04:05.124  <- not an ack  1 250  (01 FA)"}},
        {"silent unit", [](scripted_port&) {}, [](ser_com& p) { force_water(p, 0); },
         {"12:04:05.123  -> force_water podid=Pod 1  16 0 0 0 0 0 0  (10 00 00 00 00 00 00)", "12:04:05.124  <- time-out"}},
        {"a reply that stops short", [](scripted_port& p) { p.bytes({3, 55}).silent(); },
         [](ser_com& p) { lockout_reset(p); },
         {"12:04:05.123  -> lockout_reset  14 0 0 0 0 0 0  (0E 00 00 00 00 00 00)",
          "12:04:05.124  <- incomplete  3 55  (03 37)", "12:04:05.125  <- time-out"}},
        {"a reply with a wrong end", [](scripted_port& p) { p.bytes({2, 55, 251}); },
         [](ser_com& p) { lockout_reset(p); },
         {"12:04:05.123  -> lockout_reset  14 0 0 0 0 0 0  (0E 00 00 00 00 00 00)",
          "12:04:05.124  <- corrupt  2 55 251  (02 37 FB)"}},
        {"zero length", [](scripted_port& p) { p.bytes({0}); }, [](ser_com& p) { read_param(p); },
         {"12:04:05.123  -> read_param  15 0 0 0 0 0 0  (0F 00 00 00 00 00 00)", "12:04:05.124  <- zero length  0  (00)"}},
        // As far as the table knows them; a byte beyond is counted.
        {"more parameters than the table knows", [](scripted_port& p) { p.bytes({10, 12, 1, 0, 0, 1, 1, 2, 5, 7, 250}); },
         [](ser_com& p) { read_param(p); },
         {"12:04:05.123  -> read_param  15 0 0 0 0 0 0  (0F 00 00 00 00 00 00)",
          "12:04:05.124  <- parameters pconst=12 mode=1 pod1=Slave 1 pod2=Slave 1 pod3=Slave 2 pod4=Slave 2 "
          "pod5=Slave 3 pod6=Slave 6 byte9=7  10 12 1 0 0 1 1 2 5 7 250  (0A 0C 01 00 00 01 01 02 05 07 FA)"}},
        {"fewer parameters", [](scripted_port& p) { p.bytes({3, 12, 1, 250}); }, [](ser_com& p) { read_param(p); },
         {"12:04:05.123  -> read_param  15 0 0 0 0 0 0  (0F 00 00 00 00 00 00)",
          "12:04:05.124  <- parameters pconst=12 mode=1  3 12 1 250  (03 0C 01 FA)"}},
        {"a slave's reading", [](scripted_port& p) { p.bytes({11, 1, 200, 0, 0, 172, 65, 0, 0, 33, 66, 250}); },
         [](ser_com& p) { slave_sensors(p, 1); },
         {"12:04:05.123  -> slave_sensors slave=Slave 2  11 1 0 0 0 0 0  (0B 01 00 00 00 00 00)",
          "12:04:05.124  <- reading of slave 2: Light 200 lux · air 21.5 °C · humidity 40.2 %  "
          "11 1 200 0 0 172 65 0 0 33 66 250  (0B 01 C8 00 00 AC 41 00 00 21 42 FA)"}},
        {"a late reading of another pod", [](scripted_port& p) { p.bytes({8, 5, 0, 0, 188, 65, 16, 2, 250}); },
         [](ser_com& p) { pod_sensors(p, 2); },
         {"12:04:05.123  -> pod_sensors pod=Pod 3  12 2 0 0 0 0 0  (0C 02 00 00 00 00 00)",
          "12:04:05.124  <- a reading of pod 6  8 5 0 0 188 65 16 2 250  (08 05 00 00 BC 41 10 02 FA)"}},
        {"an ack for a reading", [](scripted_port& p) { p.bytes({2, 55, 250}); }, [](ser_com& p) { pod_sensors(p, 0); },
         {"12:04:05.123  -> pod_sensors pod=Pod 1  12 0 0 0 0 0 0  (0C 00 00 00 00 00 00)",
          "12:04:05.124  <- not a reading  2 55 250  (02 37 FA)"}},
        {"stale input before the request", [](scripted_port& p) { p.stale_bytes({55, 250}).bytes({2, 55, 250}); },
         [](ser_com& p) { change_water_mode(p, 1); },
         {"12:04:05.123  discarded 2 stale bytes: 55 250  (37 FA)",
          "12:04:05.124  -> change_water_mode mode=1  10 1 0 0 0 0 0  (0A 01 00 00 00 00 00)",
          "12:04:05.125  <- ack  2 55 250  (02 37 FA)"}},
        {"one stale byte", [](scripted_port& p) { p.stale_bytes({9}).bytes({2, 55, 250}); },
         [](ser_com& p) { recalib_tank_sensor(p); },
         {"12:04:05.123  discarded 1 stale byte: 9  (09)", "12:04:05.124  -> recalib_tank_sensor  1 0 0 0 0 0 0  (01 00 00 00 00 00 00)",
          "12:04:05.125  <- ack  2 55 250  (02 37 FA)"}},
        {"unplugged mid-reply", [](scripted_port& p) { p.bytes({2, 55}).unplugged(); },
         [](ser_com& p) { EXPECT_THROW(clean_master_his(p), serial_error); },
         {"12:04:05.123  -> clean_master_his  8 0 0 0 0 0 0  (08 00 00 00 00 00 00)",
          "12:04:05.124  <- incomplete  2 55  (02 37)", "12:04:05.125  port lost: device unplugged"}},
        {"cancelled mid-reply", [](scripted_port& p) { p.bytes({2}).cancelled(); },
         [](ser_com& p) { EXPECT_THROW(read_param(p), operation_cancelled); },
         {"12:04:05.123  -> read_param  15 0 0 0 0 0 0  (0F 00 00 00 00 00 00)", "12:04:05.124  <- incomplete  2  (02)",
          "12:04:05.125  cancelled"}},
        {"code 1 in a slave's frame is its configuration", [](scripted_port& p) { p.bytes({2, 55, 250}); },
         [](ser_com& p) { config_slave(p, 0, 3); },
         {"12:04:05.123  -> config_slave slave_id=ID 1 no_pods=3  1 0 3  (01 00 03)",
          "12:04:05.124  <- ack  2 55 250  (02 37 FA)"}},
        {"write refused", [](scripted_port& p) { p.refuse_writes(); },
         [](ser_com& p) { EXPECT_THROW(clean_master_his(p), serial_error); },
         {"12:04:05.123  -> clean_master_his  8 0 0 0 0 0 0  (08 00 00 00 00 00 00)", "12:04:05.124  port lost: write refused"}},
    };
}

// GoogleTest finds this through the argument's namespace, so it must stay beside trace_case; a
// failure then shows the case's name instead of the object's raw bytes.
void PrintTo(const trace_case& c, std::ostream* os) { *os << c.name; }

class TracedPortTest : public testing::TestWithParam<trace_case> {};

TEST_P(TracedPortTest, LinesOfOneOperation) {
    const trace_case& c = GetParam();
    scripted_port line;
    c.script(line);
    std::vector<std::string> lines;
    {
        // The block destroys the tracing port before the comparison, so whatever it may still
        // report on its way out is compared as well. The clock is a fresh one, so each case starts
        // at .123.
        traced_port traced(line, [&](const std::string& l) { lines.push_back(l); }, stepping_clock{});
        c.operation(traced);
    }
    // Whole lists are compared: a missing, extra or misplaced line fails the case.
    EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Operations, TracedPortTest, testing::ValuesIn(trace_cases()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // Test names may hold only letters, digits and underscores, so "a
                             // slave's reading" becomes a_slave_s_reading. Two names that differ
                             // only in such characters would collide. The cast is needed because
                             // std::isalnum is undefined for a negative char.
                             for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(TracedPort, AReplyIsOneLineAsSoonAsItIsWholeAndExtraBytesStartAnother) {
    scripted_port line;
    line.bytes({2, 55, 250, 7});
    std::vector<std::string> lines;
    traced_port traced(line, [&](const std::string& l) { lines.push_back(l); }, stepping_clock{});
    // The 2 announces two more bytes, so the third read completes the reply and its line is out
    // without a flush.
    for (int i = 0; i < 3; ++i) traced.read_byte();
    // No request was written, so the reply carries no name such as "ack".
    EXPECT_EQ(lines, (std::vector<std::string>{"12:04:05.123  <- 2 55 250  (02 37 FA)"}));
    traced.read_byte();
    EXPECT_EQ(lines.size(), 1u);  // 7 announces more bytes
    // Flushing writes out the unfinished reply. Its stamp is .124, the next after the first
    // line's, so the clock is read when a line is made and not at each byte.
    traced.flush();
    EXPECT_EQ(lines.back(), "12:04:05.124  <- 7  (07)");
}

TEST(TracedPort, AMasterDumpReadsAsRequestReplyPairs) {
    temp_folder folder;
    scripted_port line;
    line.bytes({3, 60, 0, 250});  // position 60: one record
    line.bytes({17, 1, 2, 3, 4, 5, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250});
    std::vector<std::string> lines;
    traced_port traced(line, [&](const std::string& l) { lines.push_back(l); }, stepping_clock{});
    ASSERT_TRUE(dump_history_into(traced, protocol::unit_form::master, folder.path()).dumped());
    // Two requests and two replies. The test stops here on another count, since the indexes below
    // would run past a shorter list.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "12:04:05.124  <- position 60  3 60 0 250  (03 3C 00 FA)");
    EXPECT_EQ(lines[2], "12:04:05.125  -> dump_history  13 1 0 0 0 0 0  (0D 01 00 00 00 00 00)");
    EXPECT_EQ(lines[3],
              "12:04:05.126  <- record 0  17 1 2 3 4 5 1 4 0 0 0 0 0 0 0 0 0 250  "
              "(11 01 02 03 04 05 01 04 00 00 00 00 00 00 00 00 00 FA)");
}

TEST(TracedPort, AFrameOfNoCommandInTheTableIsTracedAsBytesOnly) {
    scripted_port line;
    std::vector<std::string> lines;
    traced_port traced(line, [&](const std::string& l) { lines.push_back(l); }, stepping_clock{});
    // No reply is scripted, as nothing is read here. 99 names no command, so the line goes from
    // the arrow straight to the bytes.
    traced.write({99, 0, 0, 0, 0, 0, 0});
    // In a seven-byte frame 11 is slave_sensors; the frame's length decides which unit's codes
    // apply, so three bytes leave it unnamed.
    traced.write({11, 2, 0});  // a master's code in a slave's frame
    EXPECT_EQ(lines, (std::vector<std::string>{"12:04:05.123  -> 99 0 0 0 0 0 0  (63 00 00 00 00 00 00)",
                                               "12:04:05.124  -> 11 2 0  (0B 02 00)"}));
}

// An answer's bytes beyond its length byte's count answer no request.
TEST(TracedPort, BytesAfterAWholeReplyAreNotNamed) {
    scripted_port line;
    line.bytes({2, 55, 250, 7, 85});
    std::vector<std::string> lines;
    traced_port traced(line, [&](const std::string& l) { lines.push_back(l); }, stepping_clock{});
    // Takes 2 55 250 as its ack and leaves 7 and 85 unread.
    recalib_tank_sensor(traced);
    traced.read_byte();
    traced.read_byte();
    // As a first byte 7 would announce seven more, so after 85 the line is still open and needs
    // the flush to appear.
    traced.flush();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "12:04:05.124  <- ack  2 55 250  (02 37 FA)");
    EXPECT_EQ(lines[2], "12:04:05.125  <- 7 85  (07 55)");
}

TEST(TracedPort, APortLostWhileIdleIsALineOfTheSameForm) {
    // Called on the class, with no port open and a time of day given by the caller; the words
    // after the stamp match those of a port lost in mid-operation.
    EXPECT_EQ(traced_port::port_lost_line("Read failed", 12h + 4min + 6s + 127ms), "12:04:06.127  port lost: Read failed");
}

TEST(TracedPort, TimeOfDayWrapsAtMidnight) {
    scripted_port line;
    std::vector<std::string> lines;
    // 24 h + 999 ms is 86,400,999 ms; less the 86,400,000 of a whole day that leaves 999 ms,
    // printed as 00:00:00.999.
    traced_port traced(line, [&](const std::string& l) { lines.push_back(l); },
                       [] { return std::chrono::milliseconds(24h + 999ms); });
    traced.write({1});
    EXPECT_EQ(lines, (std::vector<std::string>{"00:00:00.999  -> 1  (01)"}));
}

}  // namespace
