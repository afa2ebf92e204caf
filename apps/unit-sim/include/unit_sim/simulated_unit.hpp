// SPDX-License-Identifier: GPL-3.0-or-later
// What a slave or the master answers to each request, with faults applied.
// Kept apart from the pseudo-terminal so that it can be tested alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ardfunc/history_file.hpp"
#include "ardfunc/protocol.hpp"
#include "unit_sim/fault.hpp"

namespace unit_sim {

struct unit_options {
    bool master = false;
    int records = 5;
    std::optional<int> position;  // the history position answered; nothing: where the records end
    std::uint32_t seed = 1;
    int delay_ms = 1500;  // of the slow and pause faults
    std::vector<fault> faults;
};

struct response {
    std::vector<ardfunc::byte> first;  // written at once (after delay_ms)
    std::vector<ardfunc::byte> rest;   // written pause_ms after `first`
    int delay_ms = 0;
    int pause_ms = 0;
    bool hang_up = false;  // close the line instead of answering
    std::string log;       // the exchange in readable form
};

// What the simulated unit does with each request, one line per command of
// the protocol table and one for any other code, for --help.
std::string commands_help();

// The bytes in decimal, separated by blanks, as the log shows them.
std::string bytes_text(const std::vector<ardfunc::byte>& b);

class simulated_unit {
public:
    explicit simulated_unit(unit_options options);

    // Frames are 7 bytes, but a slave's configuration and history requests
    // are 3 bytes long.
    std::size_t request_length(ardfunc::byte code) const;
    ardfunc::protocol::unit_form form() const;
    response handle(const ardfunc::frame& request);

    const std::vector<ardfunc::history_record>& records() const { return records_; }
    int slave_id() const { return slave_id_; }
    int no_pods() const { return no_pods_; }

private:
    std::vector<ardfunc::byte> answer(const ardfunc::frame& request, std::string& what, int& record);
    void apply_faults(response& r, int record, std::string& what);

    unit_options options_;
    std::vector<ardfunc::history_record> records_;
    int slave_id_ = 0;
    int no_pods_ = 1;
    std::uint32_t reads_ = 0;
    // The live readings' day begins with the first sensor query.
    std::optional<std::chrono::steady_clock::time_point> day_start_;
};

}  // namespace unit_sim
