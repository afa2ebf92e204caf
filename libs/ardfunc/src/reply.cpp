// SPDX-License-Identifier: MIT
// The reply reader and the acknowledged-command and query patterns.
#include "ardfunc/reply.hpp"

#include <algorithm>

namespace ardfunc {

// Exchanges one request for one reply and judges what came back. The first byte read gives the
// number of bytes to follow, and reading ends early at a time-out, keeping what arrived. The
// status tests only the last byte for the end marker; is_complete also compares the count.
// Requests are built before the port is touched, so bad values throw with nothing sent.
reply_outcome read_from_master(ser_com& ser_com) {
    const std::optional<byte> length = ser_com.read_byte();
    if (!length) return {reply_status::no_reply, {}};
    if (*length == 0) return {reply_status::zero_length, {}};
    reply_outcome got{reply_status::received, {*length}};
    for (int i = 0; i < *length; ++i) {
        const std::optional<byte> b = ser_com.read_byte();
        if (!b) break;
        got.bytes.push_back(*b);
    }
    if (got.bytes.back() != protocol::end_marker) got.status = reply_status::corrupt;
    return got;
}

bool is_complete(const reply& buf) {
    // The length byte does not count itself: a length of 3 makes a complete reply of 4 bytes.
    return buf && buf->size() == std::size_t{buf->front()} + 1 && buf->back() == protocol::end_marker;
}

bool is_acknowledgement(const reply& buf) {
    return buf && std::ranges::equal(*buf, protocol::acknowledgement);
}

command_result command_outcome::result() const {
    switch (reply.status) {
        case reply_status::no_reply: return command_result::no_reply;
        case reply_status::zero_length: return command_result::zero_length;
        case reply_status::corrupt: return command_result::corrupt;
        case reply_status::received: break;
    }
    // A reply that was read well but is not the acknowledgement counts as a refusal.
    return is_acknowledgement(reply.buf()) ? command_result::acknowledged : command_result::refused;
}

reply_outcome send_and_read(ser_com& ser_com, const frame& request) {
    // Stale bytes must go before the write, or the first of them would be taken for this reply's
    // length.
    ser_com.discard_pending_input();
    ser_com.write(request);
    return read_from_master(ser_com);
}

command_outcome acknowledged_command(ser_com& ser_com, const protocol::command& c, std::span<const long long> values) {
    const frame send_d = protocol::build_frame(c, values);
    // The outcome points to the command but copies the values, so the command must outlive it.
    command_outcome outcome{&c, {values.begin(), values.end()}, {}};
    outcome.reply = send_and_read(ser_com, send_d);
    return outcome;
}

reply_outcome query(ser_com& ser_com, const protocol::command& c, std::span<const long long> values) {
    return send_and_read(ser_com, protocol::build_frame(c, values));
}

}  // namespace ardfunc
