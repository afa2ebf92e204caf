// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit_sim/fault.hpp"

#include <utility>

#include "input/whole_number.hpp"

namespace unit_sim {

namespace {
// Reads a fault from its command-line text and lists the modes for the help and error messages.
// All three functions walk one table of name, kind and meaning, so a new row reaches parsing and
// both listings at once.
struct mode {
    const char* name;
    fault::kind what;
    const char* meaning;
};

const mode modes[] = {
    {"silent", fault::kind::silent, "never answers"},
    {"slow", fault::kind::slow, "answers after --delay MS"},
    {"pause", fault::kind::pause, "sends half a reply, waits --delay MS, sends the rest"},
    {"zero-length", fault::kind::zero_length, "answers a lone 0"},
    {"wrong-end", fault::kind::wrong_end, "ends the reply with 251 instead of the end marker 250"},
    {"short", fault::kind::short_reply, "one payload byte fewer, length byte to match"},
    {"long", fault::kind::long_reply, "one payload byte more, length byte to match"},
    {"truncated", fault::kind::truncated, "stops half way through the announced bytes"},
    {"trailing-garbage", fault::kind::trailing_garbage, "sends two stray bytes, 0 and 85, after the reply"},
    {"ack-instead", fault::kind::ack_instead, "answers with the acknowledgement 2 55 250"},
    {"hang-up", fault::kind::hang_up, "closes the pty instead of answering, like an unplugged unit"},
};
}  // namespace

std::optional<fault> parse_fault(const std::string& text) {
    const auto colon = text.find(':');
    // Without a colon, npos makes substr take the whole text. "short:3" gives the name "short" and
    // k = 3.
    const std::string name = text.substr(0, colon);
    std::optional<int> k;
    if (colon != std::string::npos) {
        const auto n = input::parse_whole_number(text.substr(colon + 1));
        // Checked before the cast to int. A bad K refuses the whole text, even if the mode is
        // known.
        if (n.status != input::whole_number::kind::number || n.value < 0 || n.value > 1000000) return std::nullopt;
        k = static_cast<int>(n.value);
    }
    for (const mode& m : modes) {
        if (name == m.name) return fault{m.what, k};
    }
    return std::nullopt;
}

std::string fault_mode_names() {
    std::string text;
    for (const mode& m : modes) {
        text += text.empty() ? "" : ", ";
        text += m.name;
    }
    return text;
}

std::string fault_modes_help() {
    std::string text;
    for (const mode& m : modes) {
        std::string line = std::string("    ") + m.name;
        // Pads to a column of 22. The longest name, "trailing-garbage", takes 4 + 16 = 20; a name
        // over 18 characters would be cut.
        line.resize(22, ' ');
        text += line + m.meaning + "\n";
    }
    return text;
}

}  // namespace unit_sim
