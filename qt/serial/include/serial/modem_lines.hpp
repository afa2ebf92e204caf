// SPDX-License-Identifier: GPL-3.0-or-later
// The modem control lines a port is opened with (DTR, RTS), set through a
// seam of their own: each adapter sets them on its port through it, and a
// test records what was asked.
#pragma once

#include <string>

#include "serial/port.hpp"

namespace serial {

enum class modem_line { dtr, rts };

class modem_lines {
public:
    virtual ~modem_lines() = default;
    // Raises or lowers `line`; why not when the port refused, empty when it
    // did it (or has no such line to set: a pseudo-terminal).
    virtual std::string set(modem_line line, bool raised) = 0;
};

// Each line raised or lowered as `wanted` says, DTR first; empty, or why not
// ("DTR could not be lowered: REASON").
std::string set_modem_lines(modem_lines& port, const line_options& wanted);

}  // namespace serial
