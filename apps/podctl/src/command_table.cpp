// SPDX-License-Identifier: GPL-3.0-or-later
// podctl's commands and their help, read from the protocol table.
#include "podctl/command_table.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "input/command_values.hpp"

namespace podctl {

namespace {

using namespace ardfunc::protocol;

// Protocol names use '_' and typed command names use '-': set_time becomes set-time. The table
// stores the converted form, so a name typed with '_' is not found by find_command.
std::string kebab(const char* name) {
    std::string s = name;
    std::replace(s.begin(), s.end(), '_', '-');
    return s;
}

// Builds the frame as help shows it: the code, the fields in table order, then zeros. For
// set-pod-moist-level that is 7 POD_ID-1 MOI_LVL_LOW MOI_LVL_HIGH 0 0 0.
std::string frame_text(const command& c) {
    const auto& op = *c.operation;
    std::string text = std::to_string(op.code);
    // The code itself takes the first byte, so counting starts at 1.
    std::size_t used = 1;
    for (const field& f : op.fields) {
        // A slave or pod goes on the wire counted from 0.
        const std::string name = argument_name(f) + (f.counted_as != nullptr ? "-1" : "");
        // A field whose width is not 1 is shown as two bytes, the low one first.
        text += f.width == 1 ? " " + name : " " + name + "_LOW " + name + "_HIGH";
        used += f.width;
    }
    // Pads to the length of the form: code, pod and a two-byte level use 4 bytes, so a 7-byte
    // frame gets three zeros.
    for (; used < frame_length(op.form); ++used) text += " 0";
    return text;
}

// The text's words in lines of at most `width` characters; its own line ends kept.
std::string wrapped(const std::string& text, std::size_t width = 96) {
    std::string out, line;
    const auto end_line = [&] {
        out += line + "\n";
        line.clear();
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t stop = text.find_first_of(" \n", at);
        const std::string word = text.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
        // The 1 is the space before the word. A word longer than the width is never cut: it starts
        // its own line, since an empty line is not ended here.
        if (!line.empty() && line.size() + 1 + word.size() > width) end_line();
        line += (line.empty() ? "" : " ") + word;
        if (stop == std::string::npos) break;
        // Ends the line even when it is empty, which keeps blank lines in the text.
        if (text[stop] == '\n') end_line();
        at = stop + 1;
    }
    if (!line.empty()) end_line();
    return out;
}

}  // namespace

// Built on the first call and not changed afterwards, so the pointers that find_command returns
// stay valid while the program runs.
const std::vector<command>& commands() {
    static const std::vector<command> table = [] {
        std::vector<command> out;
        // The full qualification matters: plain commands() would name the function being run here
        // and re-enter the initialisation of its own static.
        for (const auto& op : ardfunc::protocol::commands()) {
            if (op.kind == command_kind::dump && op.form == unit_form::slave) continue;  // --slave of the master form
            // Each entry keeps the address of the protocol table's own entry, not a copy. A dump
            // also gets its slave counterpart, which the line above left out of the list.
            out.push_back({kebab(op.name), &op,
                           op.kind == command_kind::dump ? find_command(op.name, unit_form::slave) : nullptr});
        }
        return out;
    }();
    return table;
}

// An exact, case-sensitive match; nullptr for an unknown name, which callers must check.
const command* find_command(const std::string& name) {
    for (const command& c : commands()) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

std::string argument_name(const field& f) {
    std::string s = f.name;
    // The parameter is unsigned char because toupper is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return s;
}

std::string signature(const command& c) {
    std::string line = c.name;
    for (const field& f : c.operation->fields) line.append(" ").append(argument_name(f));
    if (c.slave_form != nullptr) line += " [--slave]";
    if (c.operation->kind == command_kind::query) line += " [--raw]";
    return line;
}

std::string usage_line(const command& c) { return "podctl --port DEVICE [--speed N] [--timeout MS] " + signature(c); }

std::string command_help(const command& c) {
    const auto& op = *c.operation;
    std::string help = "usage: " + usage_line(c) + "\n" + op.summary + "\n";
    std::size_t width = 0;
    // The widest argument name sets the column where every range starts.
    for (const field& f : op.fields) width = std::max(width, argument_name(f).size());
    bool counted = false;
    for (std::size_t i = 0; i < op.fields.size(); ++i) {
        const field& f = op.fields[i];
        const input::value_rule rule = input::rule_of(op, i);
        std::string line = "  " + argument_name(f);
        // Two spaces of indent and at least two after the name: with MOI_LVL as the widest (7),
        // ranges start after 11 characters.
        line.resize(width + 4, ' ');
        std::string range = std::to_string(rule.low) + "-" + std::to_string(rule.high);
        // Ranges fill 9 characters, or their own length plus one space when they are longer, so
        // the meaning never touches the range.
        range.resize(std::max<std::size_t>(range.size() + 1, 9), ' ');
        line += range;
        // A meaning of several lines continues under its first.
        std::string meaning = f.meaning;
        if (f.counted_as != nullptr) {
            meaning += std::string(": 1 for ") + f.counted_as + " 1, as the windows show it";
            counted = true;
        } else if (!rule.unit.empty() && rule.unit.front() != '(') {
            meaning += ", in " + rule.unit;
        }
        for (const char ch : meaning) {
            line += ch;
            // The indent equals the name column plus the 9 characters of the range column; change
            // the three together.
            if (ch == '\n') line += std::string(width + 4 + 9, ' ');
        }
        help += line + "\n";
    }
    std::string more;
    if (!op.fields.empty()) {
        more += "A value outside its range";
        if (std::string_view(op.name) == "set_time") more += ", or a moment that does not exist (31 April, 29 February 2027),";
        more += " is refused before the port is opened, in the windows' words (exit 2).\n";
    }
    // Set by the loop above, so the note appears just for commands with a field that goes out one
    // lower than typed.
    const std::string wire_note = counted ? " (slaves and pods counted from 0 there)" : "";
    switch (op.kind) {
        case command_kind::acknowledged:
            more += "Sends the frame " + frame_text(c) + wire_note + ". Prints \"[info] Success: " + op.success_text +
                    "\" when the unit acknowledges (exit 0), \"[warning] Failed: " + op.failure_text +
                    "\" otherwise (exit 1)";
            // The success text is shown with its placeholder unfilled, so the help says what takes
            // its place.
            if (std::string(op.success_text).find("{}") != std::string::npos) more += "; {} is POD_ID";
            more += ".\n";
            break;
        case command_kind::query:
            more += "Sends the frame " + frame_text(c) + wire_note + " and prints ";
            more += std::string_view(op.name) == "read_param"
                        ? "the parameters by name, as the master panel shows them (\"pump constant 12 · water mode 1 · "
                          "pod 1: Slave 1 · ...\"; exit 0 when the reply is complete)"
                        : "the reading in words and units, as the master panel shows it (\"Light 131 lux · air 22.5 °C · "
                          "humidity 49.0 %\", \"Soil 18.2 °C · moisture 541\"; exit 0); a reply out of that layout, or a "
                          "reading of another unit, is printed as its bytes and says so (exit 1)";
            more += ".\n--raw prints the reply's bytes in decimal instead, length byte first.\n";
            break;
        case command_kind::dump:
            more += "Checks that a log can be written in the working directory, asks for the history position, "
                    "fetches every 16-byte record, writes the log and prints its name.\n"
                    "--slave speaks the slave's 3-byte frames instead of the master's 7-byte ones.\n";
            break;
    }
    // The argument table stays out of wrapped(), which would drop the spaces that indent its
    // lines.
    help += wrapped(more);
    return help;
}

}  // namespace podctl
