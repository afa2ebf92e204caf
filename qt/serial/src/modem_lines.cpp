// SPDX-License-Identifier: GPL-3.0-or-later
// The lines a port opens with, as the user asked for them.
#include "serial/modem_lines.hpp"

namespace serial {

std::string set_modem_lines(modem_lines& port, const line_options& wanted) {
    struct asked {
        modem_line line;
        bool raised;
        const char* name;
    };
    for (const asked& a : {asked{modem_line::dtr, wanted.dtr, "DTR"}, asked{modem_line::rts, wanted.rts, "RTS"}}) {
        if (const std::string why = port.set(a.line, a.raised); !why.empty()) {
            return std::string(a.name) + " could not be " + (a.raised ? "raised" : "lowered") + ": " + why;
        }
    }
    return {};
}

}  // namespace serial
