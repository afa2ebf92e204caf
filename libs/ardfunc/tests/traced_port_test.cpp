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
    std::chrono::milliseconds now = 12h + 4min + 5s + 123ms;
    std::chrono::milliseconds operator()() { return now++; }
};

struct trace_case {
    const char* name;
    std::function<void(scripted_port&)> script;
    std::function<void(ser_com&)> operation;
    std::vector<std::string> lines;
};

std::vector<trace_case> trace_cases() {
    return {
        {"acknowledged", [](scripted_port& p) { p.bytes({2, 55, 250}); },
         [](ser_com& p) { set_pod_water_amount(p, 2, 300); },
         {"12:04:05.123  -> set_pod_water_amount pod_id=2 wat_amo=300  6 2 44 1 0 0 0  (06 02 2C 01 00 00 00)", "12:04:05.124  <- 2 55 250  (02 37 FA)"}},
        {"silent unit", [](scripted_port&) {}, [](ser_com& p) { force_water(p, 0); },
         {"12:04:05.123  -> force_water podid=0  16 0 0 0 0 0 0  (10 00 00 00 00 00 00)", "12:04:05.124  <- time-out"}},
        {"a reply that stops short", [](scripted_port& p) { p.bytes({3, 55}).silent(); },
         [](ser_com& p) { lockout_reset(p); },
         {"12:04:05.123  -> lockout_reset  14 0 0 0 0 0 0  (0E 00 00 00 00 00 00)", "12:04:05.124  <- 3 55  (03 37)",
          "12:04:05.125  <- time-out"}},
        {"zero length", [](scripted_port& p) { p.bytes({0}); }, [](ser_com& p) { read_param(p); },
         {"12:04:05.123  -> read_param  15 0 0 0 0 0 0  (0F 00 00 00 00 00 00)", "12:04:05.124  <- 0  (00)"}},
        {"stale input before the request", [](scripted_port& p) { p.stale_bytes({55, 250}).bytes({2, 55, 250}); },
         [](ser_com& p) { change_water_mode(p, 1); },
         {"12:04:05.123  discarded 2 stale bytes: 55 250  (37 FA)",
          "12:04:05.124  -> change_water_mode mode=1  10 1 0 0 0 0 0  (0A 01 00 00 00 00 00)", "12:04:05.125  <- 2 55 250  (02 37 FA)"}},
        {"one stale byte", [](scripted_port& p) { p.stale_bytes({9}).bytes({2, 55, 250}); },
         [](ser_com& p) { recalib_tank_sensor(p); },
         {"12:04:05.123  discarded 1 stale byte: 9  (09)", "12:04:05.124  -> recalib_tank_sensor  1 0 0 0 0 0 0  (01 00 00 00 00 00 00)",
          "12:04:05.125  <- 2 55 250  (02 37 FA)"}},
        {"unplugged mid-reply", [](scripted_port& p) { p.bytes({2, 55}).unplugged(); },
         [](ser_com& p) { EXPECT_THROW(clean_master_his(p), serial_error); },
         {"12:04:05.123  -> clean_master_his  8 0 0 0 0 0 0  (08 00 00 00 00 00 00)", "12:04:05.124  <- 2 55  (02 37)",
          "12:04:05.125  serial error: device unplugged"}},
        {"cancelled mid-reply", [](scripted_port& p) { p.bytes({2}).cancelled(); },
         [](ser_com& p) { EXPECT_THROW(read_param(p), operation_cancelled); },
         {"12:04:05.123  -> read_param  15 0 0 0 0 0 0  (0F 00 00 00 00 00 00)", "12:04:05.124  <- 2  (02)",
          "12:04:05.125  cancelled"}},
        {"code 1 in a slave's frame is its configuration", [](scripted_port& p) { p.bytes({2, 55, 250}); },
         [](ser_com& p) { config_slave(p, 0, 3); },
         {"12:04:05.123  -> config_slave slave_id=0 no_pods=3  1 0 3  (01 00 03)",
          "12:04:05.124  <- 2 55 250  (02 37 FA)"}},
        {"write refused", [](scripted_port& p) { p.refuse_writes(); },
         [](ser_com& p) { EXPECT_THROW(clean_master_his(p), serial_error); },
         {"12:04:05.123  -> clean_master_his  8 0 0 0 0 0 0  (08 00 00 00 00 00 00)", "12:04:05.124  serial error: write refused"}},
    };
}

void PrintTo(const trace_case& c, std::ostream* os) { *os << c.name; }

class TracedPortTest : public testing::TestWithParam<trace_case> {};

TEST_P(TracedPortTest, LinesOfOneOperation) {
    const trace_case& c = GetParam();
    scripted_port line;
    c.script(line);
    std::vector<std::string> lines;
    {
        traced_port traced(line, [&](const std::string& l) { lines.push_back(l); }, stepping_clock{});
        c.operation(traced);
    }
    EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Operations, TracedPortTest, testing::ValuesIn(trace_cases()),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(TracedPort, AReplyIsOneLineAsSoonAsItIsWholeAndExtraBytesStartAnother) {
    scripted_port line;
    line.bytes({2, 55, 250, 7});
    std::vector<std::string> lines;
    traced_port traced(line, [&](const std::string& l) { lines.push_back(l); }, stepping_clock{});
    for (int i = 0; i < 3; ++i) traced.read_byte();
    EXPECT_EQ(lines, (std::vector<std::string>{"12:04:05.123  <- 2 55 250  (02 37 FA)"}));
    traced.read_byte();
    EXPECT_EQ(lines.size(), 1u);  // 7 announces more bytes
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
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "12:04:05.124  <- 3 60 0 250  (03 3C 00 FA)");
    EXPECT_EQ(lines[2], "12:04:05.125  -> dump_history  13 1 0 0 0 0 0  (0D 01 00 00 00 00 00)");
    EXPECT_EQ(lines[3],
              "12:04:05.126  <- 17 1 2 3 4 5 1 4 0 0 0 0 0 0 0 0 0 250  "
              "(11 01 02 03 04 05 01 04 00 00 00 00 00 00 00 00 00 FA)");
}

TEST(TracedPort, AFrameOfNoCommandInTheTableIsTracedAsBytesOnly) {
    scripted_port line;
    std::vector<std::string> lines;
    traced_port traced(line, [&](const std::string& l) { lines.push_back(l); }, stepping_clock{});
    traced.write({99, 0, 0, 0, 0, 0, 0});
    traced.write({11, 2, 0});  // a master's code in a slave's frame
    EXPECT_EQ(lines, (std::vector<std::string>{"12:04:05.123  -> 99 0 0 0 0 0 0  (63 00 00 00 00 00 00)",
                                               "12:04:05.124  -> 11 2 0  (0B 02 00)"}));
}

TEST(TracedPort, TimeOfDayWrapsAtMidnight) {
    scripted_port line;
    std::vector<std::string> lines;
    traced_port traced(line, [&](const std::string& l) { lines.push_back(l); },
                       [] { return std::chrono::milliseconds(24h + 999ms); });
    traced.write({1});
    EXPECT_EQ(lines, (std::vector<std::string>{"00:00:00.999  -> 1  (01)"}));
}

}  // namespace
