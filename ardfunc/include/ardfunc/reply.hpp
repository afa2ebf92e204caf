// Reading one reply and judging it.
#pragma once

#include <optional>
#include <string>

#include "ardfunc/ser_com.hpp"

namespace ardfunc {

// A reply as it came: a length byte and at most that many further bytes.
// Absent when no usable length byte came.
using reply = std::optional<frame>;

// Reads one reply, warning under "Warring" about a missing, empty or
// corrupt one. Serves either kind of unit despite its name.
reply read_from_master(ser_com& ser_com);

// True when every byte the length byte announced arrived and the last is the
// end marker 250: what a caller checks before it reads a payload.
bool is_complete(const reply& buf);

// True only for the exact reply 2, 55, 250.
bool is_acknowledgement(const reply& buf);

// Writes the frame, reads one reply and reports "Success" with
// success_text on an acknowledgement, "Failed" with failure_text otherwise.
void acknowledged_command(ser_com& ser_com, const frame& send_d, const std::string& success_text,
                          const std::string& failure_text);

// Writes the frame and returns the reply as it came, without a box.
reply query(ser_com& ser_com, const frame& send_d);

}  // namespace ardfunc
