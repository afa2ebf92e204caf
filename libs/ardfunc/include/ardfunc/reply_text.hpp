// SPDX-License-Identifier: MIT
// What a query's reply says, in the words the master panel and podctl show
// alike: a sensor reading decoded, the parameters named, or the bytes as they
// came and why they are not what was asked.
#pragma once

#include <string>

#include "ardfunc/reply.hpp"
#include "ardfunc/sensor_watch.hpp"

namespace ardfunc {

// "Light 131 lux · air 22.5 °C · humidity 49.0 %", "Soil 18.2 °C · moisture
// 541"; a reply that is no reading of `unit`: its bytes (trace_bytes_text),
// then "  not in the expected layout" or "  a reading of slave 3"; "no reply"
// when none came.
std::string sensor_reply_text(const watched_unit& unit, const reply& buf);

// "pump constant 12 · water mode 1 · pod 1: Slave 1 · … · pod 6: Slave 3",
// as far as the protocol table names the bytes, a further one by its place
// ("byte 9: 4"); an incomplete reply: its bytes; "no reply" when none came.
std::string parameters_reply_text(const reply& buf);

}  // namespace ardfunc
