// SPDX-License-Identifier: MIT
// The trace of the line: requests and replies in words and bytes, time-outs, stale input, a lost port.
#include "ardfunc/traced_port.hpp"

#include <cstdio>
#include <ctime>

#include "ardfunc/history_record.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/reply.hpp"
#include "ardfunc/sensor_watch.hpp"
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

constexpr std::string_view port_lost = "port lost: ";

// The command of a request frame; nullptr for a frame of no command in the
// table. The frame's length tells the unit's form: code 1 is two commands.
const protocol::command* command_of(const frame& send_d) {
    if (send_d.empty()) return nullptr;
    for (const protocol::command& c : protocol::commands()) {
        if (c.code == send_d[0] && protocol::frame_length(c.form) == send_d.size()) return &c;
    }
    return nullptr;
}

// "set_time sec=50 mins=4 ...  " for a frame of a known command; "" for any other frame.
std::string request_name(const frame& send_d) {
    const protocol::command* c = command_of(send_d);
    return c != nullptr ? protocol::describe_request(*c, send_d, protocol::numbering::shown) + "  " : "";
}

// The payload of a complete reply, one value per byte.
std::vector<long long> payload_of(const frame& reply) {
    return std::vector<long long>(reply.begin() + 1, reply.end() - 1);
}

// What a whole reply that came through is to a complete one's request.
std::string complete_reply_kind(const protocol::command& c, const frame& request, const frame& reply) {
    switch (c.kind) {
        case protocol::command_kind::acknowledged: return is_acknowledgement(reply) ? "ack" : "not an ack";
        case protocol::command_kind::dump:
            if (request.size() > 2 && request[1] == protocol::position_step) {
                if (reply.size() != protocol::position_reply_length + 1u) return "not a position";
                return "position " + std::to_string(reply[1] + 256 * reply[2]);
            }
            if (reply.size() != protocol::record_reply_length + 1u) return "not a record";
            return "record " + std::to_string(request.size() > 2 ? request[2] : 0);
        case protocol::command_kind::query: break;
    }
    if (const std::optional<watched_unit> unit = unit_asked(request)) {
        if (const auto reading = reading_of(*unit, reply)) {
            return "reading of " + watched_unit_name(*unit) + ": " + sensor_reading_text(*reading);
        }
        return missing_reading_text({*unit, {reply_status::received, reply}, std::nullopt});
    }
    // The parameters, named as far as the table knows them, any further bytes counted.
    const std::vector<long long> values = payload_of(reply);
    const std::span<const protocol::reply_byte> known = protocol::parameters_reply_layout();
    std::string text = "parameters";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i < known.size()) {
            text += std::string(" ") + known[i].value.name + "=" + protocol::shown_value(known[i].value, values[i]);
        } else {
            text += " byte" + std::to_string(i + 1) + "=" + std::to_string(values[i]);
        }
    }
    return text;
}

// "ack  ", "reading of slave 1: ...  ", "incomplete  ": the reply to `request`;
// "" when the request was not a command of the table.
std::string reply_kind(const frame& request, const frame& reply) {
    const protocol::command* c = command_of(request);
    if (c == nullptr || reply.empty()) return "";
    if (reply.front() == 0) return "zero length  ";
    if (!is_complete(reply)) return reply.size() < std::size_t{reply.front()} + 1 ? "incomplete  " : "corrupt  ";
    return complete_reply_kind(*c, request, reply) + "  ";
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

std::string traced_port::port_lost_line(const std::string& reason, std::chrono::milliseconds at) {
    return stamp(at) + "  " + std::string(port_lost) + reason;
}

void traced_port::write_line(std::chrono::milliseconds at, const std::string& text) { trace_(stamp(at) + "  " + text); }

void traced_port::flush() {
    if (reply_.empty()) return;
    write_line(reply_started_, "<- " + reply_kind(request_, reply_) + trace_bytes_text(reply_));
    reply_.clear();
    // Bytes after it answer nothing.
    request_.clear();
}

// A failure of the serial layer is traced as well, then goes on to the caller.
template <typename F>
auto traced_port::traced(F&& call) {
    try {
        return call();
    } catch (const serial_error& e) {
        flush();
        write_line(time_of_day_(), std::string(port_lost) + e.what());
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
    request_ = send_d;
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
