// SPDX-License-Identifier: MIT
// The port seam: the only way the library reaches a serial line.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ardfunc {

using byte = std::uint8_t;
using frame = std::vector<byte>;

// The serial layer itself failed (device gone, write refused). It ends the
// operation at once; the library shows no box for it and retries nothing,
// so the calling program decides how to tell the user.
class serial_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The caller asked the port to stop waiting (a Cancel button). Thrown by
// the port at the next byte boundary; the operation ends without an outcome,
// writes no log and shows nothing.
class operation_cancelled : public std::runtime_error {
public:
    operation_cancelled() : std::runtime_error("cancelled") {}
};

class ser_com {
public:
    virtual ~ser_com() = default;
    // Writes one whole request frame in a single call; throws serial_error
    // (and operation_cancelled, like the two below).
    virtual void write(const frame& send_d) = 0;
    // Waits at most the port's read time-out for one byte; nothing on time-out.
    // Throws serial_error.
    virtual std::optional<byte> read_byte() = 0;
    // Drops whatever the line already holds: a reply that came after its
    // time-out, or stray bytes. Called right before each request is written,
    // so every reply read belongs to that request. Throws serial_error.
    virtual void discard_pending_input() = 0;
    // The same, for a trace of the line: also says which bytes were dropped.
    // A port that cannot tell drops them as above and returns nothing.
    virtual std::optional<frame> discard_and_report_pending_input() {
        discard_pending_input();
        return std::nullopt;
    }
};

}  // namespace ardfunc
