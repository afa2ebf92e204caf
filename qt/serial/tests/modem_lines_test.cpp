// SPDX-License-Identifier: GPL-3.0-or-later
// The lines a port opens with, against a port that records what it was asked:
// each as the user wanted it, a line wanted raised never lowered, a refusal told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "serial/modem_lines.hpp"

namespace {

struct asked {
    serial::modem_line line;
    bool raised;
    bool operator==(const asked&) const = default;
};

void PrintTo(const asked& a, std::ostream* os) {
    *os << (a.line == serial::modem_line::dtr ? "DTR " : "RTS ") << (a.raised ? "raised" : "lowered");
}

class recording_port final : public serial::modem_lines {
public:
    std::vector<asked> asked_for;
    std::string refusal;  // the port refuses every change with it
    std::string set(serial::modem_line line, bool raised) override {
        asked_for.push_back({line, raised});
        return refusal;
    }
};

using serial::modem_line;

}  // namespace

TEST(ModemLines, EachLineIsSetAsTheUserWantedIt) {
    struct row {
        bool dtr, rts;
        std::vector<asked> asked_for;
    };
    const row rows[] = {
        {true, true, {{modem_line::dtr, true}, {modem_line::rts, true}}},
        {false, true, {{modem_line::dtr, false}, {modem_line::rts, true}}},
        {true, false, {{modem_line::dtr, true}, {modem_line::rts, false}}},
        {false, false, {{modem_line::dtr, false}, {modem_line::rts, false}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "DTR " << r.dtr << ", RTS " << r.rts);
        recording_port port;
        EXPECT_EQ(serial::set_modem_lines(port, {.dtr = r.dtr, .rts = r.rts}), "");
        EXPECT_EQ(port.asked_for, r.asked_for);
    }
}

TEST(ModemLines, APortThatRefusesIsToldWithItsReasonAndNothingMoreIsAsked) {
    recording_port port;
    port.refusal = "Input/output error";
    EXPECT_EQ(serial::set_modem_lines(port, {.dtr = false, .rts = true}), "DTR could not be lowered: Input/output error");
    EXPECT_EQ(port.asked_for, (std::vector<asked>{{modem_line::dtr, false}}));
    recording_port raising;
    raising.refusal = "Broken pipe";
    EXPECT_EQ(serial::set_modem_lines(raising, {}), "DTR could not be raised: Broken pipe");
}
