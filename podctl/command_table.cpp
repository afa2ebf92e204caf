/*
 * Describes every command once, in a table that parsing, help and execution share. The run looks
 * up a row by name, converts exactly as many arguments as the row lists, each from 0 to its limit,
 * and passes them on as one vector to the row's call. Each kind tells the run how to judge the
 * result. Adding a command therefore means adding a row, as long as its kind is one the run
 * already handles.
 */
#include "command_table.hpp"

#include "ardfunc/commands.hpp"

namespace podctl {

namespace {

using args = const std::vector<long long>&;
using ardfunc::ser_com;
// Limits are enforced before a call is made, so the table's functions do not check the range
// again.
constexpr long long byte_max = 255;

// Adapts a function that returns nothing to the signature queries use, so both fit the same field.
// The empty reply says nothing about the outcome; the run reads that from the messages shown. The
// function is captured by value because the wrapper lives on in the static table.
template <typename F>
auto acknowledged(F f) {
    return [f](ser_com& port, args a) {
        f(port, a);
        return ardfunc::reply{};
    };
}

}  // namespace

// Built on the first call and kept until the program ends, so pointers to its rows stay valid. Row
// order is the order in the help text. The argument list must cover every index its function uses:
// a[5] in set-time needs six entries. WAT_AMO alone goes beyond one byte, up to 65535. The dump
// row has a null call because the run handles that kind itself, so it must not be called through
// the table.
const std::vector<command>& commands() {
    static const std::vector<command> table = {
        {"recalib-tank-sensor", command_kind::acknowledged, {},
         acknowledged([](ser_com& p, args) { ardfunc::recalib_tank_sensor(p); }), "recalibrate the tank sensor"},
        {"set-time", command_kind::acknowledged,
         {{"SEC", byte_max}, {"MINS", byte_max}, {"HOUR", byte_max}, {"DAY", byte_max}, {"MONTH", byte_max},
          {"YEAR", byte_max}},
         acknowledged([](ser_com& p, args a) { ardfunc::set_time(p, a[0], a[1], a[2], a[3], a[4], a[5]); }),
         "set the master's clock (YEAR as one byte, e.g. 21)"},
        {"change-pump-const", command_kind::acknowledged, {{"PCONST", byte_max}},
         acknowledged([](ser_com& p, args a) { ardfunc::change_pump_const(p, a[0]); }), "set the pump constant"},
        {"change-pods-param", command_kind::acknowledged,
         {{"POD1", byte_max}, {"POD2", byte_max}, {"POD3", byte_max}, {"POD4", byte_max}, {"POD5", byte_max},
          {"POD6", byte_max}},
         acknowledged([](ser_com& p, args a) { ardfunc::change_pods_param(p, a[0], a[1], a[2], a[3], a[4], a[5]); }),
         "assign pods to the slaves"},
        {"set-pod-cd", command_kind::acknowledged, {{"POD_ID", byte_max}, {"CD_TIME", byte_max}},
         acknowledged([](ser_com& p, args a) { ardfunc::set_pod_cd(p, a[0], a[1]); }), "set a pod's cooldown time"},
        {"set-pod-water-amount", command_kind::acknowledged, {{"POD_ID", byte_max}, {"WAT_AMO", 65535}},
         acknowledged([](ser_com& p, args a) { ardfunc::set_pod_water_amount(p, a[0], a[1]); }),
         "set a pod's water amount per shot"},
        {"set-pod-moist-level", command_kind::acknowledged,
         {{"POD_ID", byte_max}, {"MOI_LVL_LSB", byte_max}, {"MOI_LVL_MSB", byte_max}},
         acknowledged([](ser_com& p, args a) { ardfunc::set_pod_moist_level(p, a[0], a[1], a[2]); }),
         "set a pod's minimum soil moisture level"},
        {"clean-master-his", command_kind::acknowledged, {},
         acknowledged([](ser_com& p, args) { ardfunc::clean_master_his(p); }), "erase the connected unit's history"},
        {"clean-slave-his", command_kind::acknowledged, {{"SALVE", byte_max}},
         acknowledged([](ser_com& p, args a) { ardfunc::clean_slave_his(p, a[0]); }), "erase a slave's history"},
        {"change-water-mode", command_kind::acknowledged, {{"MODE", byte_max}},
         acknowledged([](ser_com& p, args a) { ardfunc::change_water_mode(p, a[0]); }), "change the watering mode"},
        {"slave-sensors", command_kind::query, {{"SLAVE", byte_max}},
         [](ser_com& p, args a) { return ardfunc::slave_sensors(p, a[0]); }, "read a slave's sensors"},
        {"pod-sensors", command_kind::query, {{"POD", byte_max}},
         [](ser_com& p, args a) { return ardfunc::pod_sensors(p, a[0]); }, "read a pod's sensors"},
        {"lockout-reset", command_kind::acknowledged, {},
         acknowledged([](ser_com& p, args) { ardfunc::lockout_reset(p); }), "reset the lockout"},
        {"read-param", command_kind::query, {}, [](ser_com& p, args) { return ardfunc::read_param(p); },
         "read the master's parameters"},
        {"force-water", command_kind::acknowledged, {{"PODID", byte_max}},
         acknowledged([](ser_com& p, args a) { ardfunc::force_water(p, a[0]); }), "water a pod now"},
        {"config-slave", command_kind::acknowledged, {{"SLAVE_ID", byte_max}, {"NO_PODS", byte_max}},
         acknowledged([](ser_com& p, args a) { ardfunc::config_slave(p, a[0], a[1]); }),
         "give the connected slave its ID (from 0) and pod count"},
        {"dump-history", command_kind::dump, {}, nullptr,
         "copy the unit's history into a log in the working directory (--slave: a slave's form)"},
    };
    return table;
}

const command* find_command(const std::string& name) {
    // Iterates by reference, since the address returned must be that of the table's row and not of
    // a copy.
    for (const command& c : commands()) {
        if (name == c.name) return &c;
    }
    // Names must match exactly, with no abbreviations; null tells the caller to report an unknown
    // command.
    return nullptr;
}

std::string signature(const command& c) {
    std::string line = c.name;
    for (const argument& a : c.arguments) line += std::string(" ") + a.name;
    // The switch is not among the row's arguments, as the run strips it before counting, so it is
    // added here by hand. The results look like "set-pod-cd POD_ID CD_TIME" and "dump-history
    // [--slave]".
    if (c.kind == command_kind::dump) line += " [--slave]";
    return line;
}

std::string usage_line(const command& c) {
    // The run cuts the leading "podctl " by its length when it builds an argument-count error, so
    // a change to this prefix must be matched there.
    return "podctl --port DEVICE [--speed N] [--timeout MS] " + signature(c);
}

}  // namespace podctl
