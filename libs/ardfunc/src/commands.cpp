// SPDX-License-Identifier: MIT
// The command operations: each is its table entry run through one pattern.
#include "ardfunc/commands.hpp"

#include "ardfunc/parameters.hpp"

#include <initializer_list>
#include <stdexcept>

namespace ardfunc {

namespace {

using protocol::unit_form;

// Looks the command up by name and kind of unit; the kind defaults to master, so a slave's command
// has to say so. A name the table lacks is a mistake in this program rather than bad input, hence
// logic_error, thrown before the port is touched.
const protocol::command& entry(const char* name, unit_form form = unit_form::master) {
    const protocol::command* c = protocol::find_command(name, form);
    if (c == nullptr) throw std::logic_error(std::string("no command ") + name + " in the protocol table");
    return *c;
}

// The span only borrows the braced list, whose array lives until the caller's full expression
// ends; that covers the whole exchange, but the span must not be kept beyond it. Values go by
// position, so their order has to be that of the command's fields.
command_outcome acknowledged(ser_com& port, const char* name, std::initializer_list<long long> values,
                             unit_form form = unit_form::master) {
    return acknowledged_command(port, entry(name, form), std::span(values.begin(), values.size()));
}

// Takes no unit form, so it reaches master commands only. The caller has to judge the reply
// itself.
reply_outcome asked(ser_com& port, const char* name, std::initializer_list<long long> values) {
    return query(port, entry(name), std::span(values.begin(), values.size()));
}

}  // namespace

command_outcome recalib_tank_sensor(ser_com& ser_com) { return acknowledged(ser_com, "recalib_tank_sensor", {}); }

// All six are plain long long, so swapped arguments compile without complaint; seconds come first
// and the year last.
command_outcome set_time(ser_com& ser_com, long long sec, long long mins, long long hour, long long day,
                         long long month, long long year) {
    return acknowledged(ser_com, "set_time", {sec, mins, hour, day, month, year});
}

command_outcome change_pump_const(ser_com& ser_com, long long pconst) {
    return acknowledged(ser_com, "change_pump_const", {pconst});
}

// One request carries all six pods, so changing a single pod means passing the other five values
// again.
command_outcome change_pods_param(ser_com& ser_com, long long pod1, long long pod2, long long pod3, long long pod4,
                                  long long pod5, long long pod6) {
    return acknowledged(ser_com, "change_pods_param", {pod1, pod2, pod3, pod4, pod5, pod6});
}

command_outcome set_pod_cd(ser_com& ser_com, long long pod_id, long long cd_time) {
    return acknowledged(ser_com, "set_pod_cd", {pod_id, cd_time});
}

command_outcome set_pod_water_amount(ser_com& ser_com, long long pod_id, long long wat_amo) {
    return acknowledged(ser_com, "set_pod_water_amount", {pod_id, wat_amo});
}

command_outcome set_pod_moist_level(ser_com& ser_com, long long pod_id, long long moi_lvl_lsb, long long moi_lvl_msb) {
    // The table holds the level as one 16-bit field; its two bytes are checked
    // by their own names before they are put together.
    const long long level = checked_byte("moi_lvl_lsb", moi_lvl_lsb) + 256LL * checked_byte("moi_lvl_msb", moi_lvl_msb);
    // Bytes 29 and 2 give 29 + 256 * 2 = 541. Checking only the sum would let 300 and 0 through as
    // the level that 44 and 1 stand for.
    return acknowledged(ser_com, "set_pod_moist_level", {pod_id, level});
}

command_outcome clean_master_his(ser_com& ser_com) { return acknowledged(ser_com, "clean_master_his", {}); }

command_outcome clean_slave_his(ser_com& ser_com, long long salve) {
    return acknowledged(ser_com, "clean_slave_his", {salve});
}

command_outcome change_water_mode(ser_com& ser_com, long long mode) {
    return acknowledged(ser_com, "change_water_mode", {mode});
}

reply_outcome slave_sensors(ser_com& ser_com, long long slave) { return asked(ser_com, "slave_sensors", {slave}); }

// Pods count from 0 here: 0 asks for the one shown to people as pod 1.
reply_outcome pod_sensors(ser_com& ser_com, long long pod) { return asked(ser_com, "pod_sensors", {pod}); }

command_outcome lockout_reset(ser_com& ser_com) { return acknowledged(ser_com, "lockout_reset", {}); }

reply_outcome read_param(ser_com& ser_com) { return asked(ser_com, "read_param", {}); }

command_outcome force_water(ser_com& ser_com, long long podid) {
    return acknowledged(ser_com, "force_water", {podid});
}

// The one command here looked up in its slave form.
command_outcome config_slave(ser_com& ser_com, long long slave_id, long long no_pods) {
    return acknowledged(ser_com, "config_slave", {slave_id, no_pods}, unit_form::slave);
}

}  // namespace ardfunc
