// SPDX-License-Identifier: GPL-3.0-or-later
// Ways a simulated unit can misbehave, for tests and demonstrations.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace unit_sim {

struct fault {
    enum class kind {
        silent,            // never answers
        slow,              // answers after the delay
        pause,             // sends half a reply, waits the delay, sends the rest
        zero_length,       // answers a lone 0
        wrong_end,         // the end marker is 251
        short_reply,       // one payload byte fewer, length byte to match
        long_reply,        // one payload byte more, length byte to match
        truncated,         // stops half way through the announced bytes
        trailing_garbage,  // two stray bytes, 0 and 85, after the reply
        ack_instead,       // answers with an acknowledgement
        hang_up            // closes the pty instead of answering
    };
    kind what;
    // The history record whose request it strikes; every request if absent
    // (a hang-up then comes with the first one).
    std::optional<int> k;
};

// "MODE" or "MODE:K"; nothing for an unknown mode.
std::optional<fault> parse_fault(const std::string& text);
// "silent, slow, ...", and one line per mode with what it does.
std::string fault_mode_names();
std::string fault_modes_help();

}  // namespace unit_sim
