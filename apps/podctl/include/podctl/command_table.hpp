// SPDX-License-Identifier: GPL-3.0-or-later
// podctl's commands: the protocol table's operations under kebab-case names.
#pragma once

#include <string>
#include <vector>

#include "ardfunc/protocol.hpp"

namespace podctl {

struct command {
    std::string name;                               // e.g. set-pod-cd
    const ardfunc::protocol::command* operation;    // its protocol entry
    const ardfunc::protocol::command* slave_form;   // the dump's 3-byte form, chosen by --slave
};

const std::vector<command>& commands();
const command* find_command(const std::string& name);

// A field as an argument: pod_id is POD_ID.
std::string argument_name(const ardfunc::protocol::field& f);
// "NAME ARG..." as the help lists it; usage_line puts the options before it.
std::string signature(const command& c);
std::string usage_line(const command& c);
// The usage line, the summary and every argument's range and meaning.
std::string command_help(const command& c);

}  // namespace podctl
