// Ways a simulated unit can misbehave, for tests and demonstrations.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace unit_sim {

struct fault {
    enum class kind {
        silent,            // never answers
        slow,              // answers after K ms (default 1500)
        pause,             // sends half a reply, waits K ms (default 1500), sends the rest
        zero_length,       // answers a lone 0
        wrong_end,         // the end marker is 251
        short_reply,       // one payload byte fewer, length byte to match
        long_reply,        // one payload byte more, length byte to match
        truncated,         // stops half way through the announced bytes
        trailing_garbage,  // two stray bytes, 0 and 85, after the reply
        ack_at_record,     // answers record K with an acknowledgement
        hang_up_at_record  // closes the pty when record K is asked for
    };
    kind what;
    // For the record faults, the record it strikes; for slow and pause, a
    // delay in ms; for the others, the record it strikes, every reply if absent.
    std::optional<int> k;
};

// "MODE" or "MODE:K"; nothing for an unknown mode.
std::optional<fault> parse_fault(const std::string& text);
std::string fault_modes_help();

}  // namespace unit_sim
