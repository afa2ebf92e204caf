// SPDX-License-Identifier: MIT
#include "ardfunc/traced_port.hpp"

#include <cstdio>
#include <ctime>

#include "ardfunc/protocol.hpp"
#include "platform.hpp"

namespace ardfunc {

namespace {

std::string stamp(std::chrono::milliseconds since_midnight) {
    const long long ms = since_midnight.count();
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3'600'000 % 24, ms / 60'000 % 60,
                  ms / 1000 % 60, ms % 1000);
    return text;
}

// "set_time sec=50 mins=4 ...  " for a frame of a known command, named as
// unit-sim names it; "" for any other frame. The frame's length tells the
// unit's form: code 1 is two commands.
std::string request_name(const frame& send_d) {
    if (send_d.empty()) return "";
    for (const protocol::command& c : protocol::commands()) {
        if (c.code == send_d[0] && protocol::frame_length(c.form) == send_d.size()) {
            return protocol::describe_request(c, send_d) + "  ";
        }
    }
    return "";
}

}  // namespace

std::string trace_bytes_text(const frame& bytes) {
    std::string decimal;
    std::string hex;
    for (byte b : bytes) {
        char h[4];
        std::snprintf(h, sizeof h, "%02X", static_cast<unsigned>(b));
        decimal.append(decimal.empty() ? "" : " ").append(std::to_string(b));
        hex.append(hex.empty() ? "" : " ").append(h);
    }
    return decimal + "  (" + hex + ")";
}

traced_port::traced_port(ser_com& inner, sink trace, clock time_of_day)
    : inner_(inner), trace_(std::move(trace)), time_of_day_(std::move(time_of_day)) {}

traced_port::~traced_port() { flush(); }

std::chrono::milliseconds traced_port::local_time_of_day() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const std::tm local = platform::local_time(seconds);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
    return hours(local.tm_hour) + minutes(local.tm_min) + std::chrono::seconds(local.tm_sec) +
           (ms < milliseconds(0) ? ms + milliseconds(1000) : ms);
}

void traced_port::write_line(std::chrono::milliseconds at, const std::string& text) { trace_(stamp(at) + "  " + text); }

void traced_port::flush() {
    if (reply_.empty()) return;
    write_line(reply_started_, "<- " + trace_bytes_text(reply_));
    reply_.clear();
}

// A failure of the serial layer is traced as well, then goes on to the caller.
template <typename F>
auto traced_port::traced(F&& call) {
    try {
        return call();
    } catch (const serial_error& e) {
        flush();
        write_line(time_of_day_(), std::string("serial error: ") + e.what());
        throw;
    } catch (const operation_cancelled&) {
        flush();
        write_line(time_of_day_(), "cancelled");
        throw;
    }
}

void traced_port::write(const frame& send_d) {
    flush();
    // Before the write, so that a refused write still shows what it was.
    write_line(time_of_day_(), "-> " + request_name(send_d) + trace_bytes_text(send_d));
    traced([&] { inner_.write(send_d); });
}

std::optional<byte> traced_port::read_byte() {
    const std::optional<byte> b = traced([&] { return inner_.read_byte(); });
    if (!b) {
        flush();
        write_line(time_of_day_(), "<- time-out");
        return b;
    }
    if (reply_.empty()) reply_started_ = time_of_day_();
    reply_.push_back(*b);
    // The length byte tells when the reply is whole.
    if (reply_.size() == std::size_t{reply_.front()} + 1) flush();
    return b;
}

void traced_port::discard_pending_input() { discard_and_report_pending_input(); }

std::optional<frame> traced_port::discard_and_report_pending_input() {
    flush();
    std::optional<frame> dropped = traced([&] { return inner_.discard_and_report_pending_input(); });
    if (dropped && !dropped->empty()) {
        const std::size_t n = dropped->size();
        write_line(time_of_day_(), "discarded " + std::to_string(n) + (n == 1 ? " stale byte: " : " stale bytes: ") +
                                 trace_bytes_text(*dropped));
    }
    return dropped;
}

}  // namespace ardfunc
