/*
 * Reads replies that start with their own length, and wraps the exchange of request and reply for
 * the commands. Both helpers discard old input, write, then read, in that order.
 */
#include "ardfunc/reply.hpp"

#include "ardfunc/message_boxes.hpp"

namespace ardfunc {

namespace {
constexpr byte end_marker = 250;
}

reply read_from_master(ser_com& ser_com) {
    frame buf;
    const std::optional<byte> length = ser_com.read_byte();
    if (!length) {
        show_warning("Warring", "no response");
        return std::nullopt;
    }
    if (*length == 0) {
        show_warning("Warring", "zero length massage");
        return std::nullopt;
    }
    // The length byte stays at index 0, so the payload starts at 1 and back() is valid even if
    // nothing follows.
    buf.push_back(*length);
    // The first silent read ends the reply: a corrupt length byte must not
    // cost one time-out for each byte it announced.
    for (int i = 0; i < *length; ++i) {
        const std::optional<byte> b = ser_com.read_byte();
        if (!b) break;
        buf.push_back(*b);
    }
    // Only the last byte is judged here: 3, 250 and then silence raises no warning, and
    // is_complete is what tells that two bytes are missing.
    if (buf.back() != end_marker) {
        show_warning("Warring", "Corrupt massage from master " + std::to_string(buf.size()) + ".");
    }
    return buf;
}

bool is_complete(const reply& buf) {
    return buf && buf->size() == std::size_t{buf->front()} + 1 && buf->back() == end_marker;
}

bool is_acknowledgement(const reply& buf) { return buf && *buf == frame{2, 55, 250}; }

void acknowledged_command(ser_com& ser_com, const frame& send_d, const std::string& success_text,
                          const std::string& failure_text) {
    // Discarding after the write instead could throw away the answer itself.
    ser_com.discard_pending_input();
    ser_com.write(send_d);
    if (is_acknowledgement(read_from_master(ser_com))) {
        show_information("Success", success_text);
    } else {
        // After a missing or corrupt reply this is the second box; the reader has already shown
        // its own warning.
        show_warning("Failed", failure_text);
    }
}

reply query(ser_com& ser_com, const frame& send_d) {
    ser_com.discard_pending_input();
    ser_com.write(send_d);
    return read_from_master(ser_com);
}

}  // namespace ardfunc
