// SPDX-License-Identifier: MIT
// A port that passes everything through to another and writes a trace of the line.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "ardfunc/ser_com.hpp"

namespace ardfunc {

// One line per event, each stamped with the local time of day to the
// millisecond:
//   12:04:05.123  -> dump_history  13 0 0 0 0 0 0  (0D 00 00 00 00 00 00)
//   12:04:05.124  <- position 76  3 76 0 250  (03 4C 00 FA)
//   12:04:05.130  -> pod_sensors pod=Pod 1  12 0 0 0 0 0 0  (0C 00 00 00 00 00 00)
//   12:04:05.131  <- reading of pod 1: Soil 18.2 °C · moisture 541  8 0 0 0 146 65 29 2 250  (...)
//   12:04:06.125  <- time-out
//   12:04:06.126  discarded 2 stale bytes: 55 250  (37 FA)
//   12:04:06.127  port lost: Read failed: ...
//   12:04:06.128  cancelled
// A request of a command in the protocol table carries its name and fields
// first, slaves and pods counted from 1 as the windows count them
// (protocol::numbering::shown); the bytes show the wire's numbers. A reply
// says what it is to the request before it: "ack" or "not an ack", a reading
// (and of which unit), the parameters by name as far as the protocol table
// knows them, a position or a record of a dump, or "incomplete" or "corrupt".
// The bytes of one reply share a line, stamped with the time of its first
// byte; the line is written once the reply holds as many bytes as its length
// byte announced, or at the next write, discard, time-out or flush().
class traced_port final : public ser_com {
public:
    using sink = std::function<void(const std::string& line)>;
    // Time since local midnight.
    using clock = std::function<std::chrono::milliseconds()>;

    traced_port(ser_com& inner, sink trace, clock time_of_day = local_time_of_day);
    ~traced_port() override;
    traced_port(const traced_port&) = delete;
    traced_port& operator=(const traced_port&) = delete;

    void write(const frame& send_d) override;
    std::optional<byte> read_byte() override;
    void discard_pending_input() override;
    std::optional<frame> discard_and_report_pending_input() override;

    // Writes a reply line still being gathered; for the end of an operation.
    void flush();

    static std::chrono::milliseconds local_time_of_day();
    // "12:04:06.127  port lost: REASON": the line of a port that failed while
    // no exchange ran, as one that fails mid-exchange is traced.
    static std::string port_lost_line(const std::string& reason, std::chrono::milliseconds at = local_time_of_day());

private:
    void write_line(std::chrono::milliseconds at, const std::string& text);
    template <typename F>
    auto traced(F&& call);

    ser_com& inner_;
    sink trace_;
    clock time_of_day_;
    frame request_;  // the last written, which the reply answers
    frame reply_;
    std::chrono::milliseconds reply_started_{};
};

// "3 76 0 250  (03 4C 00 FA)": the bytes in decimal, then in hex.
std::string trace_bytes_text(const frame& bytes);

}  // namespace ardfunc
