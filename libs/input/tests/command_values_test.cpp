// SPDX-License-Identifier: MIT
// The one rule of what people may give each command: the shared table of
// refusals, values that pass as people give them, and their wire numbers.
#include <gtest/gtest.h>

#include "input/command_values.hpp"
#include "test_support/refusal_cases.hpp"

using ardfunc::protocol::find_command;
using ardfunc::protocol::unit_form;

namespace {

const ardfunc::protocol::command& command_named(const char* name) {
    // config_slave is looked up among the slave's commands, every other name among the master's.
    const auto* c = find_command(name, std::string_view(name) == "config_slave" ? unit_form::slave : unit_form::master);
    // A misspelt name throws and fails the test at once, instead of a null being dereferenced.
    if (c == nullptr) throw std::logic_error(name);
    return *c;
}

}  // namespace

class SharedRefusals : public testing::TestWithParam<test_support::refusal_case> {};

TEST_P(SharedRefusals, AreSaidInTheWindowsWords) {
    const test_support::refusal_case& r = GetParam();
    const input::checked_command checked = input::check_command(command_named(r.command), r.typed);
    EXPECT_EQ(checked.refusal, r.refusal);
    // A refused command must not hand over the values that passed before the failing one.
    EXPECT_TRUE(checked.values.empty());
}

// The names go to GoogleTest unchanged, so those in the shared table must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CommandValues, SharedRefusals, testing::ValuesIn(test_support::refusal_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandValues, ValuesThatExistPassAsPeopleGiveThemAndGoOnTheWireAsItCounts) {
    struct row {
        const char* command;
        std::vector<std::string> typed;
        // What the frame carries: a pod typed as 2 is 1 here, while the level 528 stays as it is.
        std::vector<long long> wire;
    };
    const row rows[] = {
        {"set_time", {"59", "59", "23", "29", "2", "28"}, {59, 59, 23, 29, 2, 28}},  // 2028 is a leap year
        {"set_time", {"0", "0", "0", "29", "2", "0"}, {0, 0, 0, 29, 2, 0}},        // and 2000 was
        {"set_time", {"0", "0", "0", "31", "12", "99"}, {0, 0, 0, 31, 12, 99}},
        {"set_pod_moist_level", {"2", "528"}, {1, 528}},
        {"set_pod_water_amount", {"6", "65535"}, {5, 65535}},
        {"config_slave", {"2", "4"}, {1, 4}},  // "ID 2" is sent as 1
        {"config_slave", {"6", "255"}, {5, 255}},
        {"change_pods_param", {"1", "1", "2", "2", "3", "6"}, {0, 0, 1, 1, 2, 5}},
        {"clean_slave_his", {"1"}, {0}},
        {"change_water_mode", {"0"}, {0}},
        {"set_pod_cd", {" +3 ", "1_0"}, {2, 10}},  // the whole-number rule of every typed number
    };
    for (const row& r : rows) {
        const auto& c = command_named(r.command);
        const input::checked_command checked = input::check_command(c, r.typed);
        EXPECT_EQ(checked.refusal, "") << r.command;
        // Both steps run as a caller would take them: check_command first, then wire_values on its
        // result.
        EXPECT_EQ(input::wire_values(c, checked.values), r.wire) << r.command;
    }
}

TEST(CommandValues, EveryValueOfEveryCommandHasItsRule) {
    for (const auto& c : ardfunc::protocol::commands()) {
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            // A missing row makes rule_of throw, which fails the test. The pod number 3 merely
            // fills labels.
            const input::value_rule rule = input::rule_of(c, i, 3);
            EXPECT_LE(rule.low, rule.high) << c.name << " " << c.fields[i].name;
            // A field's own high is the wire's, where counting starts at 0; a value counted from 1
            // may thus be one higher, as slave 6 travels as 5.
            EXPECT_LE(rule.high, c.fields[i].high + (c.fields[i].counted_as != nullptr ? 1 : 0))
                << c.name << " " << c.fields[i].name << ": more than its field carries";
        }
    }
}
