// SPDX-License-Identifier: MIT
// Turning an outcome into what the user is told: the reply reader's warning
// first, then the operation's own box. Whoever presents them (the window as
// modal boxes, podctl as lines, tests as values) shows them in this order.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ardfunc/history_dump.hpp"
#include "ardfunc/reply.hpp"

namespace ardfunc {

enum class box_kind { information, warning, error };

struct message {
    box_kind kind;
    std::string title;
    std::string text;
    // More about it, below the text: a box's informative text. Mostly empty.
    std::string details = {};
    bool operator==(const message&) const = default;
};

// "[info] Success: Mode changed." as podctl prints it and tests show it; the
// details, if any, follow the text on the same line after a blank.
std::string message_line(const message& m);
std::ostream& operator<<(std::ostream& os, const message& m);

// A query's only message is the reader's warning, if any.
std::vector<message> report(const reply_outcome& outcome);
std::vector<message> report(const command_outcome& outcome);
// A cancelled dump says nothing. A dump that found no records names the
// unit's history position in its success message's details.
std::vector<message> report(const dump_outcome& outcome);

}  // namespace ardfunc
