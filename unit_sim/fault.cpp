/*
 * Turns fault text into a fault and lists the accepted names, both from one table, so a row added
 * there is parsed and shown in the help at once.
 */
#include "fault.hpp"

#include <utility>

#include "input/whole_number.hpp"

namespace unit_sim {

namespace {
const std::pair<const char*, fault::kind> modes[] = {
    {"silent", fault::kind::silent},
    {"slow", fault::kind::slow},
    {"pause", fault::kind::pause},
    {"zero-length", fault::kind::zero_length},
    {"wrong-end", fault::kind::wrong_end},
    {"short", fault::kind::short_reply},
    {"long", fault::kind::long_reply},
    {"truncated", fault::kind::truncated},
    {"trailing-garbage", fault::kind::trailing_garbage},
    {"ack-instead", fault::kind::ack_instead},
    {"hang-up", fault::kind::hang_up},
};
}  // namespace

std::optional<fault> parse_fault(const std::string& text) {
    const auto colon = text.find(':');
    const std::string name = text.substr(0, colon);
    // Stays empty without a colon, when substr takes the whole text as the name; "slow:200" gives
    // slow with 200.
    std::optional<int> k;
    if (colon != std::string::npos) {
        const auto n = input::parse_whole_number(text.substr(colon + 1));
        // K is checked before the name and for every mode; the upper bound also keeps the cast to
        // int lossless.
        if (n.status != input::whole_number::kind::number || n.value < 0 || n.value > 1000000) return std::nullopt;
        k = static_cast<int>(n.value);
    }
    for (const auto& [mode, what] : modes) {
        if (name == mode) return fault{what, k};
    }
    return std::nullopt;
}

std::string fault_modes_help() {
    std::string text;
    for (const auto& [mode, what] : modes) {
        (void)what;
        text += text.empty() ? "" : ", ";
        text += mode;
    }
    return text;
}

}  // namespace unit_sim
