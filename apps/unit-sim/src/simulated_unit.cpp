// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit_sim/simulated_unit.hpp"

#include <algorithm>

#include "ardfunc/history_record.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/wire_values.hpp"
#include "unit_sim/float_bytes.hpp"
#include "unit_sim/simulated_records.hpp"

namespace unit_sim {

namespace {

using bytes = std::vector<ardfunc::byte>;
using ardfunc::byte;
namespace protocol = ardfunc::protocol;

// Plays the unit's side of the serial protocol: a request frame goes in, and a response with the
// reply bytes, any fault effects and a log line comes out. handle() calls answer() to build the
// correct reply and update the unit's state, then apply_faults() to spoil that reply, then writes
// the log from what is left. The state kept between requests is the records, the slave ID and pod
// count, the read counter and the start of the simulated day. commands_help() describes the same
// answers in words, so a change in answer() needs one there too.
const bytes ack(protocol::acknowledgement.begin(), protocol::acknowledgement.end());

// Frames a payload as length, payload, end marker. The marker goes on first because the length
// counts every byte after itself: a 16-byte record gives 17, the record, 250. The length is one
// byte, so a payload may hold at most 254 bytes.
bytes with_length(bytes payload) {
    payload.push_back(protocol::end_marker);
    payload.insert(payload.begin(), static_cast<byte>(payload.size()));
    return payload;
}

void add_float(bytes& b, float value) {
    const auto encoded = float_bytes(value);
    b.insert(b.end(), encoded.begin(), encoded.end());
}

const char* type_name(byte type) {
    switch (type) {
        case 0: return "lockout";
        case 1: return "watered";
        case 2: return "watering failed";
        case 3: return "slave sensors";
        case 4: return "pod sensors";
        default: return "unknown type";
    }
}

}  // namespace

std::string commands_help() {
    struct note {
        const char* name;
        protocol::unit_form form;
        const char* does;
    };
    // Every command's answer, as answer() gives it.
    const note notes[] = {
        {"config_slave", protocol::unit_form::slave, "keeps the ID and pod count; ack"},
        {"dump_history", protocol::unit_form::slave, "the history position, then each record asked for"},
        {"dump_history", protocol::unit_form::master, "the history position, then each record asked for"},
        {"clean_master_his", protocol::unit_form::master, "erases this unit's history; ack"},
        {"clean_slave_his", protocol::unit_form::master, "ack; the history of this unit stays (a master passes it on)"},
        {"slave_sensors", protocol::unit_form::master, "that slave's light, air temperature and humidity"},
        {"pod_sensors", protocol::unit_form::master, "that pod's soil temperature and moisture"},
        {"read_param", protocol::unit_form::master, "12 1 0 0 1 1 2 2: pump constant 12, water mode 1, pods 1-6 on"},
    };
    // Builds one line per protocol command, with "ack" standing for those that have no note. A new
    // command that answers otherwise needs a note above.
    std::string text;
    for (const protocol::command& c : protocol::commands()) {
        std::string line = "    " + std::to_string(c.code) + (c.form == protocol::unit_form::slave ? " (3 bytes) " : " ") + c.name;
        // Pads the name column to 32 characters, or by one space when the name is longer, so name
        // and description never run together.
        line.resize(std::max<std::size_t>(line.size() + 1, 32), ' ');
        const char* does = "ack";
        for (const note& n : notes) {
            // The form is compared as well as the name because dump_history exists in both forms.
            if (c.name == std::string_view(n.name) && c.form == n.form) does = n.does;
        }
        text += line + does + "\n";
        if (c.name == std::string_view("read_param")) text += std::string(32, ' ') + "slaves 1, 1, 2, 2, 3, 3\n";
    }
    return text + "    any other code              1 250\n";
}

std::string bytes_text(const std::vector<ardfunc::byte>& b) {
    std::string s;
    for (byte v : b) s.append(s.empty() ? "" : " ").append(std::to_string(v));
    return s;
}

// The records are made from options_, not from the moved-from argument, so options_ must be
// declared before records_ in the class.
simulated_unit::simulated_unit(unit_options options)
    : options_(std::move(options)), records_(simulated_records(options_.records, options_.seed)) {}

protocol::unit_form simulated_unit::form() const {
    return options_.master ? protocol::unit_form::master : protocol::unit_form::slave;
}

std::size_t simulated_unit::request_length(byte code) const { return protocol::request_length(code, form()); }

// Returns the faultless reply and fills `what` with the start of the log line. `record` is set
// just when one history record is asked for, so the caller's initial value marks every other
// request. The frame must be as long as request_length() says, since its bytes are read unchecked.
bytes simulated_unit::answer(const ardfunc::frame& q, std::string& what, int& record) {
    const byte code = q[0];
    const protocol::command* c = protocol::command_for_request(code, form());
    if (c == nullptr) {
        what = "unknown command " + std::to_string(code);
        // A length of 1 with nothing but the end marker is the reply for "nothing here"; a record
        // past the end gets it too.
        return {1, protocol::end_marker};
    }
    // Tests the command's own form, not the unit's: a slave unit also takes 7-byte commands such
    // as 8 and 9, and those go on to the switch below.
    if (c->form == protocol::unit_form::slave && c->kind == protocol::command_kind::acknowledged) {
        const auto values = protocol::field_values(*c, q);  // config_slave: slave_id, no_pods
        slave_id_ = static_cast<int>(values[0]);
        no_pods_ = static_cast<int>(values[1]);
        what = protocol::describe_request(*c, q);
        return ack;
    }
    if (c->kind == protocol::command_kind::dump) {
        if (q[1] == protocol::position_step) {
            // Without a set position, this is the offset just past the last record. A slave with 3
            // records of 16 bytes answers 4 + 16 * 3 = 52, and after an erase 4.
            const int position = options_.position.value_or(
                protocol::first_record(form()) + static_cast<int>(protocol::record_size) * static_cast<int>(records_.size()));
            what = "dump_history position=" + std::to_string(position) + " (" + std::to_string(records_.size()) +
                   " records)";
            const auto [low, high] = ardfunc::int_split(position);
            return {protocol::position_reply_length, low, high, protocol::end_marker};
        }
        // Set before the range check, so a fault tied to this number also strikes when the record
        // does not exist.
        record = q[2];
        what = "dump_history record k=" + std::to_string(q[2]);
        // Records count from 0: with 3 of them, k = 2 is the last and k = 3 is refused.
        if (record >= static_cast<int>(records_.size())) {
            what += " (no such record)";
            return {1, protocol::end_marker};
        }
        what += std::string(" (") + type_name(records_[static_cast<std::size_t>(record)][5]) + ")";
        bytes r(records_[static_cast<std::size_t>(record)].begin(), records_[static_cast<std::size_t>(record)].end());
        return with_length(r);
    }
    what = protocol::describe_request(*c, q);
    // Counts every request that gets this far, acknowledged commands included, so a set_time
    // between two readings also shifts the wiggle.
    ++reads_;
    // Sensor readings move with the simulated day, from the first query on,
    // and wiggle a little from one read to the next.
    day_change day;
    if (code == 11 || code == 12) {
        const auto now = std::chrono::steady_clock::now();
        // The day starts at the first sensor query, not at construction. Using the same `now` for
        // both makes the first elapsed time exactly zero.
        if (!day_start_) day_start_ = now;
        // Pods are numbered from 100 so that slave 2 (2) and pod 2 (102) do not share one course
        // of change.
        day = live_day_change(options_.seed, (code == 11 ? 0 : 100) + q[1],
                              std::chrono::duration_cast<std::chrono::milliseconds>(now - *day_start_));
    }
    switch (code) {
        // Later position requests count from the emptied list, unless the options fix the
        // position.
        case 8: records_.clear(); return ack;
        // A slave's history is the slave's: the master passes the erase on, and its own history stays.
        case 9: return ack;
        case 11: {  // slave, light, air temperature, air humidity
            // Light travels as one byte, so the sum is clamped to 0..255 before the cast;
            // otherwise a bright hour would wrap round to a dark value.
            bytes p = {q[1], static_cast<byte>(std::clamp(120 + static_cast<int>(reads_ % 100) + day.light_lux, 0, 255))};
            add_float(p, 21.5f + static_cast<float>(reads_ % 7) * 0.25f + static_cast<float>(day.air_temperature_c));
            add_float(p, 48.0f + static_cast<float>(reads_ % 5) + static_cast<float>(day.air_humidity_percent));
            return with_length(p);
        }
        case 12: {  // pod, soil temperature, soil moisture
            bytes p = {q[1]};
            add_float(p, 17.75f + static_cast<float>(reads_ % 3) * 0.5f + static_cast<float>(day.soil_temperature_c));
            // Moisture is kept from going below zero before it is split into two bytes, low byte
            // first.
            const auto [low, high] = ardfunc::int_split(std::max(0, 540 + static_cast<int>(reads_ % 40) + day.soil_moisture));
            p.push_back(low);
            p.push_back(high);
            return with_length(p);
        }
        case 15: return with_length({12, 1, 0, 0, 1, 1, 2, 2});  // pump constant, mode, pods per slave
        default: return ack;
    }
}

// Applies the configured faults in list order, each to what the one before left in r.first. Every
// fault that strikes adds its tag to the log text.
void simulated_unit::apply_faults(response& r, int record, std::string& what) {
    bytes& b = r.first;
    for (const fault& f : options_.faults) {
        using k = fault::kind;
        // A fault without K strikes any answer. One with K strikes that record alone, because
        // other requests carry -1.
        const bool strikes = !f.k || record == *f.k;
        // An emptied reply is skipped, which keeps b.back() and b[0] below valid. A hang-up needs
        // no bytes and still applies.
        if (!strikes || (b.empty() && f.what != k::hang_up)) continue;
        switch (f.what) {
            case k::silent: b.clear(); what += " [silent]"; break;
            case k::slow: r.delay_ms = options_.delay_ms; what += " [slow]"; break;
            case k::pause: {
                r.pause_ms = options_.delay_ms;
                // Splits 3 52 0 250 into 3 52 and 0 250. Faults later in the list then see the
                // first half only.
                const auto half = static_cast<std::ptrdiff_t>(b.size() / 2);
                r.rest.assign(b.begin() + half, b.end());
                b.resize(static_cast<std::size_t>(half));
                what += " [pause]";
                break;
            }
            case k::zero_length: b = {0}; what += " [zero length]"; break;
            case k::wrong_end: b.back() = 251; what += " [wrong end marker]"; break;
            case k::short_reply:
                // Drops the last payload byte and lowers the length to match: 2 55 250 becomes 1
                // 250, a well-formed but too short frame. A reply of two bytes has no payload to
                // drop.
                if (b.size() >= 3) {
                    b.erase(b.end() - 2);
                    --b[0];
                }
                what += " [short]";
                break;
            case k::long_reply:
                // The extra zero goes before the end marker and the length grows with it, so 2 55
                // 250 becomes 3 55 0 250.
                b.insert(b.end() - 1, 0);
                ++b[0];
                what += " [long]";
                break;
            // The length byte stays as it was, so it promises more bytes than arrive.
            case k::truncated: b.resize(b.size() / 2); what += " [truncated]"; break;
            case k::trailing_garbage: b.push_back(0); b.push_back(85); what += " [trailing garbage]"; break;
            case k::ack_instead: b = ack; what += " [acknowledgement instead]"; break;
            case k::hang_up: b.clear(); r.hang_up = true; what += " [hang-up]"; break;
        }
    }
}

response simulated_unit::handle(const ardfunc::frame& request) {
    response r;
    std::string what;
    int record = -1;
    // The command takes effect before any fault is applied: an erase whose reply is silenced has
    // still erased the records.
    r.first = answer(request, what, record);
    apply_faults(r, record, what);
    if (r.hang_up) {
        r.log = what;
    } else if (r.first.empty() && r.rest.empty()) {
        r.log = what + " -> (no answer)";
    } else {
        // Joins both halves of a paused reply, so the log shows and decodes it as one frame.
        bytes all = r.first;
        all.insert(all.end(), r.rest.begin(), r.rest.end());
        r.log = what + " -> " + (all == ack ? std::string("ack") : bytes_text(all));
        // A sensor reading is named too, as the windows word it.
        const auto* c = protocol::command_for_request(request[0], form());
        const auto event = c == nullptr                    ? ardfunc::history_event::unknown
                           : c->name == std::string_view("slave_sensors") ? ardfunc::history_event::slave_sensors
                           : c->name == std::string_view("pod_sensors")   ? ardfunc::history_event::pod_sensors
                                                                          : ardfunc::history_event::unknown;
        if (const auto reading = ardfunc::decode_sensor_reply(event, all)) {
            r.log += "  (" + ardfunc::sensor_reading_text(*reading) + ")";
        }
    }
    return r;
}

}  // namespace unit_sim
