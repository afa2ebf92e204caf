/*
 * Plays the part of a unit on a serial protocol: it takes one request frame and produces the reply
 * bytes, their timing and a log line. The caller gathers as many bytes as request_length gives for
 * the first byte, then passes the whole frame to handle, which runs answer, lets apply_faults
 * spoil the reply, and builds the log last so that it shows the bytes really sent. History and a
 * command counter persist between requests, so the same request can get a different answer later.
 */
#include "simulated_unit.hpp"

#include "ardfunc/wire_values.hpp"
#include "float_bytes.hpp"
#include "simulated_records.hpp"

namespace unit_sim {

namespace {

using bytes = std::vector<ardfunc::byte>;
using ardfunc::byte;

const bytes ack = {2, 55, 250};

// The end marker goes on before the size is taken, so the leading byte counts the payload and the
// marker but not itself. Eight payload bytes give a length of 9 and a reply of 10 bytes. The
// length is one byte, so a payload must stay below 255 bytes.
bytes with_length(bytes payload) {
    payload.push_back(250);
    payload.insert(payload.begin(), static_cast<byte>(payload.size()));
    return payload;
}

void add_float(bytes& b, float value) {
    const auto encoded = float_bytes(value);
    b.insert(b.end(), encoded.begin(), encoded.end());
}

const char* const master_names[] = {
    "?", "recalib_tank_sensor", "set_time", "change_pump_const", "change_pods_param", "set_pod_cd",
    "set_pod_water_amount", "set_pod_moist_level", "clean_master_his", "clean_slave_his", "change_water_mode",
    "slave_sensors", "pod_sensors", "dump_history", "lockout_reset", "read_param", "force_water"};

// Indexed by command code, like master_names, so both tables must keep the same order. Rows with
// fewer than six names are filled up with null pointers, which end the loop in answer.
const char* const master_fields[][6] = {
    {}, {}, {"sec", "mins", "hour", "day", "month", "year"}, {"pconst"},
    {"pod1", "pod2", "pod3", "pod4", "pod5", "pod6"}, {"pod_id", "cd_time"}, {"pod_id", "wat_amo_low", "wat_amo_high"},
    {"pod_id", "moi_lvl_lsb", "moi_lvl_msb"}, {}, {"salve"}, {"mode"}, {"slave"}, {"pod"}, {}, {}, {}, {"podid"}};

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

std::string bytes_text(const std::vector<ardfunc::byte>& b) {
    std::string s;
    for (byte v : b) s += (s.empty() ? "" : " ") + std::to_string(v);
    return s;
}

// The records are built from options_, because the parameter has been moved from by then. Members
// are initialised in declaration order, so options_ must be declared before records_.
simulated_unit::simulated_unit(unit_options options)
    : options_(std::move(options)), records_(simulated_records(options_.records, options_.seed)) {}

std::size_t simulated_unit::request_length(byte code) const {
    if (!options_.master && (code == 1 || code == 13)) return 3;
    return 7;
}

bytes simulated_unit::answer(const ardfunc::frame& q, std::string& what, int& record) {
    const byte code = q[0];
    // Code 1 means something else in a 7-byte frame, so the size decides which command this is.
    if (q.size() == 3 && code == 1) {
        slave_id_ = q[1];
        no_pods_ = q[2];
        what = "config_slave slave_id=" + std::to_string(q[1]) + " no_pods=" + std::to_string(q[2]);
        return ack;
    }
    if (code == 13) {
        if (q[1] == 0) {
            const int base = options_.master ? 44 : 4;
            // A record takes 16 bytes, so 20 records on a master give 44 + 320 = 364, sent low
            // byte first as 108 and 1.
            const int position = base + 16 * static_cast<int>(records_.size());
            what = "dump_history position=" + std::to_string(position) + " (" + std::to_string(records_.size()) +
                   " records)";
            return {3, static_cast<byte>(position & 0xFF), static_cast<byte>(position >> 8), 250};
        }
        // Set before the range check, so a fault tied to record k also strikes the "no such
        // record" reply.
        record = q[2];
        what = "dump_history record k=" + std::to_string(q[2]);
        if (record >= static_cast<int>(records_.size())) {
            what += " (no such record)";
            return {1, 250};
        }
        // Byte 5 of a record holds its event type.
        what += std::string(" (") + type_name(records_[static_cast<std::size_t>(record)][5]) + ")";
        bytes r(records_[static_cast<std::size_t>(record)].begin(), records_[static_cast<std::size_t>(record)].end());
        return with_length(r);
    }
    if (code < 1 || code > 16) {
        what = "unknown command " + std::to_string(code);
        return {1, 250};
    }
    what = master_names[code];
    // The bound of 6 is needed as well as the null test, since the full rows have no null at the
    // end. Field i sits at q[i + 1], after the code.
    for (std::size_t i = 0; i < 6 && master_fields[code][i] != nullptr; ++i) {
        what += std::string(" ") + master_fields[code][i] + "=" + std::to_string(q[i + 1]);
    }
    // Every command that gets this far moves the counter, not just sensor reads, and the readings
    // below vary with it.
    ++reads_;
    switch (code) {
        case 8: records_.clear(); return ack;
        // Without the master option this is acknowledged but the history stays.
        case 9: if (options_.master) records_.clear(); return ack;
        case 11: {  // slave, light, air temperature, air humidity
            // The light value stays within 120 to 219 and so fits in one byte.
            bytes p = {q[1], static_cast<byte>(120 + reads_ % 100)};
            add_float(p, 21.5f + static_cast<float>(reads_ % 7) * 0.25f);
            add_float(p, 48.0f + static_cast<float>(reads_ % 5));
            return with_length(p);
        }
        case 12: {  // pod, soil temperature, soil moisture
            bytes p = {q[1]};
            add_float(p, 17.75f + static_cast<float>(reads_ % 3) * 0.5f);
            // Moisture runs from 540 to 579, too large for one byte, so it is sent as two.
            const auto [low, high] = ardfunc::int_split(540 + reads_ % 40);
            p.push_back(low);
            p.push_back(high);
            return with_length(p);
        }
        case 15: return with_length({12, 1, 0, 0, 1, 1, 2, 2});  // pump constant, mode, pods per slave
        default: return ack;
    }
}

// Faults are applied in list order, each to what the one before left. One without a record number
// strikes every reply. Once the first part is empty, only a hang-up still has an effect.
void simulated_unit::apply_faults(response& r, int record, std::string& what) {
    bytes& b = r.first;
    for (const fault& f : options_.faults) {
        using k = fault::kind;
        const bool strikes = !f.k || record == *f.k;
        if (!strikes || (b.empty() && f.what != k::hang_up)) continue;
        switch (f.what) {
            case k::silent: b.clear(); what += " [silent]"; break;
            case k::slow: r.delay_ms = options_.delay_ms; what += " [slow]"; break;
            case k::pause: {
                r.pause_ms = options_.delay_ms;
                const auto half = static_cast<std::ptrdiff_t>(b.size() / 2);
                // The second half must be copied before the resize drops it. An acknowledgement
                // splits into 2 and 55 250.
                r.rest.assign(b.begin() + half, b.end());
                b.resize(static_cast<std::size_t>(half));
                what += " [pause]";
                break;
            }
            case k::zero_length: b = {0}; what += " [zero length]"; break;
            case k::wrong_end: b.back() = 251; what += " [wrong end marker]"; break;
            case k::short_reply:
                // Removes the byte before the end marker and lowers the length to match, so 2 55
                // 250 becomes 1 250. A two-byte reply has no such byte to spare: the erase would
                // hit its length.
                if (b.size() >= 3) {
                    b.erase(b.end() - 2);
                    --b[0];
                }
                what += " [short]";
                break;
            case k::long_reply:
                b.insert(b.end() - 1, 0);
                ++b[0];
                what += " [long]";
                break;
            // The length byte keeps its old value and now promises more than arrives.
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
    // Stays -1 unless a history record is asked for, so faults tied to a record number leave other
    // replies alone.
    int record = -1;
    r.first = answer(request, what, record);
    apply_faults(r, record, what);
    if (r.hang_up) {
        r.log = what;
    } else if (r.first.empty() && r.rest.empty()) {
        r.log = what + " -> (no answer)";
    } else {
        // Joined again so that a paused acknowledgement is still logged as "ack".
        bytes all = r.first;
        all.insert(all.end(), r.rest.begin(), r.rest.end());
        r.log = what + " -> " + (all == ack ? std::string("ack") : bytes_text(all));
    }
    return r;
}

}  // namespace unit_sim
