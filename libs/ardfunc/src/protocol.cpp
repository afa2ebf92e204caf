// SPDX-License-Identifier: MIT
// The command table and the frame rules that read it.
#include "ardfunc/protocol.hpp"

#include "ardfunc/parameters.hpp"

namespace ardfunc::protocol {

namespace {

// Describes the unit's requests as one table and turns them into bytes and words. A caller finds
// an entry by name and form, or by the code of a frame already sent, and build_frame checks the
// values and lays them out by the entry's field list. field_values walks the same list to read a
// frame back, and the describing functions put those values into text. Because packing, unpacking
// and wording share the list, a change to a field's order or width in the table changes all three
// together.
constexpr long long byte_high = 255;
constexpr long long word_high = 65535;

// The upper limit follows from the width of one byte. Narrower ranges in the meaning text, such as
// 0-59, are words for the reader and set no limit here.
field byte_field(const char* name, const char* meaning) { return {name, 1, byte_high, meaning}; }
// A slave or pod, counted from 0 on the wire and from 1 by people.
field unit_field(const char* name, const char* meaning, const char* counted_as) {
    return {name, 1, byte_high, meaning, counted_as};
}

const char* const pod_meaning = "the pod";

}  // namespace

// The table is built on the first call and stays unchanged until the program ends, so pointers and
// references to its entries remain valid. An entry is identified by its form together with its
// name or code: code 1 and the name dump_history each occur once for a master and once for a
// slave.
const std::vector<command>& commands() {
    using k = command_kind;
    using f = unit_form;
    // Fields stand in wire order, starting right after the code byte. Their widths plus the code
    // must fit the frame of the entry's form: set_time fills 1 + 6 = 7 bytes, config_slave 1 + 2 =
    // 3. Acknowledged commands carry both result texts, while queries and dumps carry null. A text
    // with {} needs the number it names as the command's first field.
    static const std::vector<command> table = {
        {"recalib_tank_sensor", 1, f::master, k::acknowledged, {}, "Calibrated successfully.", "Calibration failed.",
         "recalibrate the tank sensor"},
        {"set_time", 2, f::master, k::acknowledged,
         {byte_field("sec", "seconds, 0-59"), byte_field("mins", "minutes, 0-59"),
          byte_field("hour", "hour of the day, 0-23"), byte_field("day", "day of the month, 1-31"),
          byte_field("month", "month, 1-12"), byte_field("year", "year within its century, e.g. 21 for 2021")},
         "Time set successfully.", "Time set failed.", "set the master's clock"},
        {"change_pump_const", 3, f::master, k::acknowledged, {byte_field("pconst", "the pump constant")},
         "Pump constant set successfully.", "Pump constant set failed.", "set the pump constant"},
        {"change_pods_param", 4, f::master, k::acknowledged,
         {unit_field("pod1", "the slave that serves pod 1", "Slave"),
          unit_field("pod2", "the slave that serves pod 2", "Slave"),
          unit_field("pod3", "the slave that serves pod 3", "Slave"),
          unit_field("pod4", "the slave that serves pod 4", "Slave"),
          unit_field("pod5", "the slave that serves pod 5", "Slave"),
          unit_field("pod6", "the slave that serves pod 6", "Slave")},
         "Pods assign to slaves successfully.", "Pods assignment failed.", "assign pods to the slaves"},
        {"set_pod_cd", 5, f::master, k::acknowledged,
         {unit_field("pod_id", pod_meaning, "Pod"), byte_field("cd_time", "the pod's cooldown time between waterings")},
         "Cooldown time changed for pod {}.", "Cooldown time set failed.", "set a pod's cooldown time"},
        {"set_pod_water_amount", 6, f::master, k::acknowledged,
         {unit_field("pod_id", pod_meaning, "Pod"),
          {"wat_amo", 2, word_high, "water per shot in millilitres, one 16-bit number (two bytes, low first)"}},
         "Water amout per shot changed for pod {}.", "Water amout per shot change failed.",
         "set a pod's water amount per shot"},
        {"set_pod_moist_level", 7, f::master, k::acknowledged,
         {unit_field("pod_id", pod_meaning, "Pod"),
          {"moi_lvl", 2, word_high,
           "the pod's minimum soil moisture level, one 16-bit number as the pod sensors read the soil\n"
           "moisture (two bytes, low first: 528 is 16 2)"}},
         "Minimum soil moisture level is changed for pod {}.", "Moisture level set failed.",
         "set a pod's minimum soil moisture level"},
        {"clean_master_his", 8, f::master, k::acknowledged, {}, "Master log history erased",
         "Failed to erase history.", "erase the connected unit's history"},
        {"clean_slave_his", 9, f::master, k::acknowledged, {unit_field("salve", "the slave whose history to erase", "Slave")},
         "Slave log history erased", "Failed to erase history.", "erase a slave's history"},
        {"change_water_mode", 10, f::master, k::acknowledged,
         {byte_field("mode", "the watering mode, as the master numbers its modes")}, "Mode changed.",
         "Mode change has failed.", "change the watering mode"},
        {"slave_sensors", 11, f::master, k::query, {unit_field("slave", "the slave", "Slave")},
         nullptr, nullptr, "read a slave's sensors"},
        {"pod_sensors", 12, f::master, k::query, {unit_field("pod", pod_meaning, "Pod")}, nullptr, nullptr,
         "read a pod's sensors"},
        {"dump_history", history_code, f::master, k::dump, {}, nullptr, nullptr,
         "copy the unit's history into a log in the working directory"},
        {"lockout_reset", 14, f::master, k::acknowledged, {}, "Lockout reset.", "Lockout reset has failed.",
         "reset the lockout"},
        {"read_param", 15, f::master, k::query, {}, nullptr, nullptr, "read the master's parameters"},
        {"force_water", 16, f::master, k::acknowledged, {unit_field("podid", "the pod to water", "Pod")},
         "Watering operation success.", "Watering operation failed.", "water a pod now"},
        {"config_slave", 1, f::slave, k::acknowledged,
         {unit_field("slave_id", "the ID the slave takes", "ID"),
          byte_field("no_pods", "the number of pods the slave serves")},
         "Slave configuration successful", "Slave configuration failed.",
         "give the connected slave its ID and pod count"},
        {"dump_history", history_code, f::slave, k::dump, {}, nullptr, nullptr,
         "copy a slave's history into a log in the working directory"},
    };
    return table;
}

// The form must match as well as the name, since dump_history has an entry for each form. The
// result points into the static table, and is null when nothing matches.
const command* find_command(std::string_view name, unit_form form) {
    for (const command& c : commands()) {
        if (c.name == name && c.form == form) return &c;
    }
    return nullptr;
}

// Two passes make the unit's own form win. Code 1 gives config_slave for a slave but
// recalib_tank_sensor for a master; code 2 has no slave entry, so for a slave the second pass
// finds set_time. A single pass accepting either form would return whichever entry came first in
// the table.
const command* command_for_request(byte code, unit_form unit) {
    // A slave knows its own 3-byte commands; anything else is a master frame.
    for (const command& c : commands()) {
        if (c.code == code && c.form == unit) return &c;
    }
    for (const command& c : commands()) {
        if (c.code == code && c.form == unit_form::master) return &c;
    }
    return nullptr;
}

// A code that is in neither form still gets a length, that of a master frame, so a caller gets no
// sign here that the code is unknown.
std::size_t request_length(byte code, unit_form unit) {
    const command* c = command_for_request(code, unit);
    return c != nullptr ? frame_length(c->form) : master_frame_length;
}

// Throws before any frame exists if the count or a value is wrong, so a caller never gets a partly
// filled frame. Values are given as they go on the wire, which for slaves and pods means counting
// from 0.
frame build_frame(const command& c, std::span<const long long> values) {
    if (values.size() != c.fields.size()) {
        throw std::invalid_argument(std::string(c.name) + " takes " + std::to_string(c.fields.size()) +
                                    " value(s), got " + std::to_string(values.size()));
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        // This check also keeps the packing below exact: a value within the limit fits its field's
        // width, and one that is not negative gives remainders from 0 to 255.
        if (values[i] < 0 || values[i] > c.fields[i].high) {
            throw parameter_out_of_range(c.fields[i].name, 0, c.fields[i].high, values[i]);
        }
    }
    // The frame has its full fixed length from the start, so bytes after the last field stay 0.
    frame send_d(frame_length(c.form), 0);
    send_d[0] = c.code;
    std::size_t at = 1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        long long v = values[i];
        // Low byte first: 528 gives 528 % 256 = 16, then 528 / 256 = 2, so the bytes are 16 2. The
        // position runs on across fields, which lets one- and two-byte fields follow each other
        // without gaps.
        for (std::size_t b = 0; b < c.fields[i].width; ++b, v /= 256) send_d[at++] = static_cast<byte>(v % 256);
    }
    return send_d;
}

// The inverse of build_frame: it yields one value per field even when the frame is too short, and
// bytes that are not there count as 0.
std::vector<long long> field_values(const command& c, const frame& send_d) {
    std::vector<long long> values;
    std::size_t at = 1;
    for (const field& f : c.fields) {
        long long v = 0;
        // Each byte is shifted by its place in the field, so 16 2 becomes 16 + (2 << 8) = 528.
        for (std::size_t b = 0; b < f.width && at + b < send_d.size(); ++b) v += static_cast<long long>(send_d[at + b]) << (8 * b);
        // Moves by the field's full width even if the frame ended inside it, so later fields keep
        // their own positions.
        at += f.width;
        values.push_back(v);
    }
    return values;
}

std::string describe_request(const command& c, const frame& send_d, numbering numbers) {
    std::string text = c.name;
    const std::vector<long long> values = field_values(c, send_d);
    if (values.empty()) return text;
    // Shown numbering names slaves and pods as people count them; the other numbering prints the
    // wire values unchanged. A command without fields has returned its bare name by now.
    if (numbers == numbering::shown) return text + " " + describe_values(c.fields, values);
    for (std::size_t i = 0; i < values.size(); ++i) {
        text += std::string(" ") + c.fields[i].name + "=" + std::to_string(values[i]);
    }
    return text;
}

std::string shown_value(const field& f, long long value) {
    // Only fields made by unit_field have a counting word. Wire value 0 in a pod field becomes
    // "Pod 1", while 0 in a plain byte field stays "0".
    if (f.counted_as == nullptr) return std::to_string(value);
    return std::string(f.counted_as) + " " + std::to_string(shown_number(value));
}

std::string describe_values(std::span<const field> fields, std::span<const long long> values) {
    std::string text;
    // Stops at the shorter of the two lists, so surplus values or fields are left out.
    for (std::size_t i = 0; i < values.size() && i < fields.size(); ++i) {
        text.append(text.empty() ? "" : " ").append(fields[i].name).append("=").append(shown_value(fields[i], values[i]));
    }
    return text;
}

std::span<const reply_byte> parameters_reply_layout() {
    static const std::vector<reply_byte> layout = [] {
        // Taking the fields from the commands that set these parameters gives a value the same
        // name and counting in a reply as in its request. Renaming one of these commands in the
        // table means changing the name here too, because the lookups are not tested for null.
        const std::vector<field>& pods = find_command("change_pods_param")->fields;
        // The order is that of the reply's payload: readers match entry 0 to the first byte after
        // the length byte.
        return std::vector<reply_byte>{
            {find_command("change_pump_const")->fields.at(0), "pump constant"},
            {find_command("change_water_mode")->fields.at(0), "water mode"},
            {pods.at(0), "pod 1"}, {pods.at(1), "pod 2"}, {pods.at(2), "pod 3"},
            {pods.at(3), "pod 4"}, {pods.at(4), "pod 5"}, {pods.at(5), "pod 6"},
        };
    }();
    return layout;
}

std::string success_text(const command& c, std::span<const long long> values) {
    std::string text = c.success_text != nullptr ? c.success_text : "";
    // Only the first {} is filled, with the first value counted as people do: wire pod 2 reads
    // "pod 3". Without values the text keeps its placeholder.
    if (const auto at = text.find("{}"); at != std::string::npos && !values.empty()) {
        text.replace(at, 2, std::to_string(shown_number(values[0])));
    }
    return text;
}

}  // namespace ardfunc::protocol
