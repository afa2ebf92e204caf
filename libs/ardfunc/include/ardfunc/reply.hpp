// SPDX-License-Identifier: MIT
// Reading one reply, and the two exchange patterns every command follows.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "ardfunc/protocol.hpp"
#include "ardfunc/ser_com.hpp"

namespace ardfunc {

// A reply as it came: a length byte and at most that many further bytes.
// Absent when no usable length byte came.
using reply = std::optional<frame>;

// What the reply reader saw; each status but `received` is one warning the
// user is shown under "Warring".
enum class reply_status {
    received,     // a reply whose last byte held is the end marker
    no_reply,     // no byte within the time-out
    zero_length,  // a length byte of 0
    corrupt,      // the last byte held is not the end marker; the bytes are kept
};

struct reply_outcome {
    reply_status status = reply_status::no_reply;
    frame bytes;  // empty unless a usable length byte came

    reply buf() const { return bytes.empty() ? reply{} : reply{bytes}; }
    bool operator==(const reply_outcome&) const = default;
};

// Reads one reply. The first silent read ends it: a corrupt length byte must
// not cost one time-out for each byte it announced. Serves either kind of
// unit despite its name. Throws what the port throws.
reply_outcome read_from_master(ser_com& ser_com);

// One request and its reply: drops whatever the line already holds (a late
// reply, noise: no answer to this request), writes `request`, reads the reply.
reply_outcome send_and_read(ser_com& ser_com, const frame& request);

// True when every byte the length byte announced arrived and the last is the
// end marker: what a caller checks before it reads a payload.
bool is_complete(const reply& buf);
// True only for the exact acknowledgement 2, 55, 250.
bool is_acknowledgement(const reply& buf);

// How an acknowledged command ended.
enum class command_result {
    acknowledged,
    refused,      // a reply other than the acknowledgement, without a reader warning
    no_reply,
    zero_length,
    corrupt,      // the reader's corrupt-reply warning; the bytes are in `reply`
};

struct command_outcome {
    const protocol::command* command = nullptr;
    std::vector<long long> values;  // as passed, for the success text's pod number
    reply_outcome reply;

    command_result result() const;
    bool acknowledged() const { return result() == command_result::acknowledged; }
};

// Discards pending input, writes the command's frame and reads one reply.
// parameter_out_of_range before anything is written; serial_error and
// operation_cancelled as the port throws them.
command_outcome acknowledged_command(ser_com& ser_com, const protocol::command& c, std::span<const long long> values);
// The same for a query: the reply as it came, judged by nobody.
reply_outcome query(ser_com& ser_com, const protocol::command& c, std::span<const long long> values);

}  // namespace ardfunc
