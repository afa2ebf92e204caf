// SPDX-License-Identifier: MIT
// The rules of every command's values and the words of their refusals.
#include "input/command_values.hpp"

#include <array>
#include <stdexcept>

#include "ardfunc/calendar.hpp"
#include "input/whole_number.hpp"

namespace input {

namespace {

namespace protocol = ardfunc::protocol;

// A row is found by its command and field together. The limits are as people count, so a pod runs
// from 1 and not from the wire's 0.
struct rule_entry {
    const char* command;
    const char* field;
    const char* name;  // "{}" is the pod, counted from 1
    long long low, high;
    const char* unit;
    const char* own_refusal;
};

// The most one byte carries, and below it two: 255 × 256 + 255 = 65535.
constexpr long long byte_high = 255;
constexpr long long word_high = 65535;

// Each value of each command with arguments. A slave, pod or ID is one of
// those the windows offer (their menus run from 1 to 6).
const rule_entry rules[] = {
    {"set_time", "sec", "Second", 0, 59, "s", ""},
    {"set_time", "mins", "Minute", 0, 59, "min", ""},
    {"set_time", "hour", "Hour", 0, 23, "h", ""},
    {"set_time", "day", "Day", 1, 31, "", ""},
    {"set_time", "month", "Month", 1, 12, "", ""},
    {"set_time", "year", "Year", 0, 99, "(20YY)", ""},
    {"change_pump_const", "pconst", "Pump constant", 0, byte_high, "", ""},
    {"change_pods_param", "pod1", "Pod 1 slave", 1, protocol::slaves_served, "", ""},
    {"change_pods_param", "pod2", "Pod 2 slave", 1, protocol::slaves_served, "", ""},
    {"change_pods_param", "pod3", "Pod 3 slave", 1, protocol::slaves_served, "", ""},
    {"change_pods_param", "pod4", "Pod 4 slave", 1, protocol::slaves_served, "", ""},
    {"change_pods_param", "pod5", "Pod 5 slave", 1, protocol::slaves_served, "", ""},
    {"change_pods_param", "pod6", "Pod 6 slave", 1, protocol::slaves_served, "", ""},
    {"set_pod_cd", "pod_id", "Pod", 1, protocol::pods_served, "", ""},
    {"set_pod_cd", "cd_time", "Pod {} cooldown", 0, byte_high, "", ""},
    {"set_pod_water_amount", "pod_id", "Pod", 1, protocol::pods_served, "", ""},
    {"set_pod_water_amount", "wat_amo", "Pod {} water per shot", 0, word_high, "mL", ""},
    {"set_pod_moist_level", "pod_id", "Pod", 1, protocol::pods_served, "", ""},
    {"set_pod_moist_level", "moi_lvl", "Pod {} minimum soil moisture", 0, word_high, "", ""},
    {"clean_slave_his", "salve", "Slave", 1, protocol::slaves_served, "", ""},
    {"change_water_mode", "mode", "Water mode", 0, byte_high, "", ""},
    {"slave_sensors", "slave", "Slave", 1, protocol::slaves_served, "", ""},
    {"pod_sensors", "pod", "Pod", 1, protocol::pods_served, "", ""},
    {"force_water", "podid", "Pod", 1, protocol::pods_served, "", ""},
    {"config_slave", "slave_id", "ID", 1, protocol::slaves_served, "", ""},
    // slave-config's words for its pod count, as its users have always read them.
    {"config_slave", "no_pods", "Number of pods", 1, byte_high, "", "Incorrect data, value must be between 1-255."},
};

const char* const month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// Both guards must come before the comparison: front() needs a field, and a string_view cannot be
// built from a null pointer.
bool is_pod_command(const protocol::command& c) {
    return !c.fields.empty() && c.fields.front().counted_as != nullptr &&
           std::string_view(c.fields.front().counted_as) == "Pod";
}

}  // namespace

// Searches the table for the row with both names and puts the pod's number into its label. at()
// throws on an index past the command's fields.
value_rule rule_of(const protocol::command& c, std::size_t index, long long pod) {
    const protocol::field& f = c.fields.at(index);
    for (const rule_entry& r : rules) {
        if (std::string_view(r.command) != c.name || std::string_view(r.field) != f.name) continue;
        std::string name = r.name;
        if (const std::size_t at = name.find("{}"); at != std::string::npos) {
            if (pod > 0) name.replace(at, 2, std::to_string(pod));
            else name.erase(at, 3);  // "Pod cooldown"
        }
        return {name, r.low, r.high, r.unit, r.own_refusal};
    }
    // Reached when the table lacks the field: a mistake in the program, not in what was typed.
    throw std::logic_error(std::string("no rule for ") + c.name + " " + f.name);
}

std::string range_words(long long low, long long high, std::string_view unit) {
    std::string words = "enter " + std::to_string(low) + "–" + std::to_string(high);
    // "mL" gives "enter 0–65535 mL"; "(20YY)" starts with a bracket and leaves "enter 0–99".
    if (!unit.empty() && unit.front() != '(') words.append(" ").append(unit);
    return words;
}

std::string refusal_text(const value_rule& rule) {
    if (!rule.own_refusal.empty()) return rule.own_refusal;
    return rule.name + ": " + range_words(rule.low, rule.high, rule.unit);
}

checked_value check_value(const value_rule& rule, std::string_view text) {
    const whole_number n = parse_whole_number(text);
    if (n.status == whole_number::kind::not_a_number) return {verdict::not_a_number, 0};
    // The parser's status is tested before its value, which is 0 for a number too large and would
    // otherwise pass as a Minute.
    if (n.status == whole_number::kind::out_of_range || n.value < rule.low || n.value > rule.high) {
        return {verdict::out_of_range, 0};
    }
    return {verdict::accepted, n.value};
}

std::optional<combined_refusal> refusal_of_values(const protocol::command& c, std::span<const long long> values) {
    // The indexes below need six values; other commands have no rule across their values.
    if (std::string_view(c.name) != "set_time" || values.size() != 6) return std::nullopt;
    // The unit stamps its history with its clock: a day its month does not
    // have would give records a date that never was.
    const long long day = values[3], month = values[4];
    // month_names is indexed with month - 1 below, so a month outside 1–12 stops here; refusing it
    // is check_value's part.
    if (month < 1 || month > 12) return std::nullopt;
    // A year of 27 stands for 2027, whose February has 28 days.
    const int year = ardfunc::unit_year_zero + static_cast<int>(values[5]);
    const int last_day = ardfunc::days_in_month(year, static_cast<int>(month));
    if (day <= last_day) return std::nullopt;
    // The day's rule supplies the 1; the month's last day takes the place of its 31, as in "enter
    // 1–28".
    const value_rule rule = rule_of(c, 3);
    return combined_refusal{3, std::string(month_names[month - 1]) + " " + std::to_string(year) + " has " +
                                   std::to_string(last_day) + " days; " + range_words(rule.low, last_day, rule.unit)};
}

checked_command check_command(const protocol::command& c, std::span<const std::string> texts) {
    checked_command checked;
    long long pod = 0;
    for (std::size_t i = 0; i < c.fields.size() && i < texts.size(); ++i) {
        const value_rule rule = rule_of(c, i, pod);
        const checked_value v = check_value(rule, texts[i]);
        if (v.status != verdict::accepted) {
            // Values accepted so far are dropped, so a refusal comes with an empty list.
            checked.values.clear();
            checked.refusal = refusal_text(rule);
            return checked;
        }
        // The pod now has a checked number, and the next rule bears it: "3" then "300" is refused
        // as "Pod 3 cooldown: enter 0–255".
        if (i == 0 && is_pod_command(c)) pod = v.value;
        checked.values.push_back(v.value);
    }
    // Runs once each value has passed alone. Day 29, month 2 and year 27 give "Day: February 2027
    // has 28 days; enter 1–28".
    if (const auto together = refusal_of_values(c, checked.values)) {
        checked.refusal = rule_of(c, together->index).name + ": " + together->why;
        checked.values.clear();
    }
    return checked;
}

std::vector<long long> wire_values(const protocol::command& c, std::span<const long long> shown) {
    std::vector<long long> wire(shown.begin(), shown.end());
    for (std::size_t i = 0; i < wire.size() && i < c.fields.size(); ++i) {
        // Fields counted from 1 shift and the others stay: pod 3 with cooldown 10 becomes 2 and
        // 10. The values should have passed check_command first, as a 0 here would become -1.
        if (c.fields[i].counted_as != nullptr) wire[i] -= 1;
    }
    return wire;
}

}  // namespace input
