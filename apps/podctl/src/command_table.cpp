// SPDX-License-Identifier: GPL-3.0-or-later
// podctl's commands and their help, read from the protocol table.
#include "podctl/command_table.hpp"

#include <algorithm>
#include <cctype>

namespace podctl {

namespace {

using namespace ardfunc::protocol;

std::string kebab(const char* name) {
    std::string s = name;
    std::replace(s.begin(), s.end(), '_', '-');
    return s;
}

std::string frame_text(const command& c) {
    const auto& op = *c.operation;
    std::string text = std::to_string(op.code);
    std::size_t used = 1;
    for (const field& f : op.fields) {
        const std::string name = argument_name(f);
        text += f.width == 1 ? " " + name : " " + name + "_LOW " + name + "_HIGH";
        used += f.width;
    }
    for (; used < frame_length(op.form); ++used) text += " 0";
    return text;
}

}  // namespace

const std::vector<command>& commands() {
    static const std::vector<command> table = [] {
        std::vector<command> out;
        for (const auto& op : ardfunc::protocol::commands()) {
            if (op.kind == command_kind::dump && op.form == unit_form::slave) continue;  // --slave of the master form
            out.push_back({kebab(op.name), &op,
                           op.kind == command_kind::dump ? find_command(op.name, unit_form::slave) : nullptr});
        }
        return out;
    }();
    return table;
}

const command* find_command(const std::string& name) {
    for (const command& c : commands()) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

std::string argument_name(const field& f) {
    std::string s = f.name;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return s;
}

std::string signature(const command& c) {
    std::string line = c.name;
    for (const field& f : c.operation->fields) line.append(" ").append(argument_name(f));
    if (c.slave_form != nullptr) line += " [--slave]";
    return line;
}

std::string usage_line(const command& c) { return "podctl --port DEVICE [--speed N] [--timeout MS] " + signature(c); }

std::string command_help(const command& c) {
    const auto& op = *c.operation;
    std::string help = "usage: " + usage_line(c) + "\n" + op.summary + "\n";
    std::size_t width = 0;
    for (const field& f : op.fields) width = std::max(width, argument_name(f).size());
    for (const field& f : op.fields) {
        std::string line = "  " + argument_name(f);
        line.resize(width + 4, ' ');
        std::string range = "0-" + std::to_string(f.high);
        range.resize(9, ' ');
        line += range;
        // A meaning of several lines continues under its first.
        for (const char ch : std::string(f.meaning)) {
            line += ch;
            if (ch == '\n') line += std::string(width + 4 + 9, ' ');
        }
        help += line + "\n";
    }
    switch (op.kind) {
        case command_kind::acknowledged:
            help += "Sends the frame " + frame_text(c) + ". Prints \"[info] Success: " + op.success_text +
                    "\" when the unit acknowledges (exit 0), \"[warning] Failed: " + op.failure_text +
                    "\" otherwise (exit 1)";
            if (std::string(op.success_text).find("{}") != std::string::npos) help += "; {} is POD_ID + 1";
            help += ".\n";
            break;
        case command_kind::query:
            help += "Sends the frame " + frame_text(c) +
                    " and prints the reply's bytes in decimal, length byte first (exit 0 when complete).\n";
            break;
        case command_kind::dump:
            help += "Asks for the history position, fetches every 16-byte record, writes the log and prints its "
                    "name.\n--slave speaks the slave's 3-byte frames instead of the master's 7-byte ones.\n";
            break;
    }
    return help;
}

}  // namespace podctl
