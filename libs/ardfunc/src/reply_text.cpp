// SPDX-License-Identifier: MIT
// Query replies in words, one text for every program that shows them.
#include "ardfunc/reply_text.hpp"

#include "ardfunc/history_record.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/traced_port.hpp"

namespace ardfunc {

namespace {

// Words a reply for display, falling back to its raw bytes when it cannot be read as expected.
// Sensor replies are first tried as a reading of the unit asked, and parameter replies are named
// by the layout in the command table.
constexpr const char* no_reply_text = "no reply";

}  // namespace

std::string sensor_reply_text(const watched_unit& unit, const reply& buf) {
    if (const std::optional<history_entry> reading = reading_of(unit, buf)) return sensor_reading_text(*reading);
    if (!buf) return no_reply_text;
    // The reply is wrapped as a received one without an entry, so the text can still name another
    // unit that answered.
    const std::string why = missing_reading_text({unit, {reply_status::received, *buf}, std::nullopt});
    return trace_bytes_text(*buf) + "  " + (why == "not a reading" ? std::string("not in the expected layout") : why);
}

std::string parameters_reply_text(const reply& buf) {
    if (!buf) return no_reply_text;
    if (!is_complete(buf)) return trace_bytes_text(*buf);
    const std::span<const protocol::reply_byte> known = protocol::parameters_reply_layout();
    std::string text;
    // Between the length byte and the end marker.
    for (std::size_t i = 1; i + 1 < buf->size(); ++i) {
        const long long value = (*buf)[i];
        std::string part;
        // Payload starts at index 1, so byte 1 is layout entry 0. The layout has 8 entries; a
        // ninth payload byte shows as "byte 9".
        if (i - 1 < known.size()) {
            const protocol::reply_byte& b = known[i - 1];
            part = std::string(b.label) + (b.value.counted_as != nullptr ? ": " : " ") + protocol::shown_value(b.value, value);
        } else {
            part = "byte " + std::to_string(i) + ": " + std::to_string(value);
        }
        text.append(text.empty() ? "" : " · ").append(part);
    }
    return text;
}

}  // namespace ardfunc
