// SPDX-License-Identifier: MIT
// What people may give each command, and the words of a refusal: one rule for
// the windows and podctl alike. Values are as the windows show them (slaves,
// pods and IDs counted from 1, the moisture level one number), each within the
// range a person may mean, and together a moment that exists.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ardfunc/protocol.hpp"

namespace input {

// One value of a command as people give it.
struct value_rule {
    std::string name;             // how a refusal names it: "Minute", "Pod 3 cooldown"
    long long low = 0, high = 0;  // as people count: Pod 1 is the wire's 0
    std::string unit;             // shown beside the value: "mL", "min"; a note in brackets, "(20YY)", is no unit
    // Where a window has always worded the refusal its own way (slave-config's
    // pod count), those words; empty for the common "NAME: enter LOW–HIGH UNIT".
    std::string own_refusal;
};

// The rule of value `index` (in field order) of command `c`. A pod's own
// value is named after the pod, `pod` counted from 1 ("Pod 3 cooldown"); 0
// leaves the number out.
value_rule rule_of(const ardfunc::protocol::command& c, std::size_t index, long long pod = 0);

// "enter 0–59 min": what a value takes, for its refusal. A bracketed note is left out.
std::string range_words(long long low, long long high, std::string_view unit = {});
// "Minute: enter 0–59 min", or the window's own words where it has them.
std::string refusal_text(const value_rule& rule);

enum class verdict { accepted, not_a_number, out_of_range };
struct checked_value {
    verdict status;
    long long value;  // when accepted
};
// A typed value against its rule: a whole number (input::parse_whole_number) within its range.
checked_value check_value(const value_rule& rule, std::string_view text);

// Values each within their rule that do not go together: a day its month
// does not have (29 February 2027). `why` follows the value's name and ": ".
struct combined_refusal {
    std::size_t index;  // the value to put right
    std::string why;    // "February 2027 has 28 days; enter 1–28"
};
std::optional<combined_refusal> refusal_of_values(const ardfunc::protocol::command& c, std::span<const long long> values);

// Every typed value of `c` checked in order, then together: the values as
// people give them, or the first refusal in the words the windows use.
struct checked_command {
    std::vector<long long> values;
    std::string refusal;  // empty when accepted
};
checked_command check_command(const ardfunc::protocol::command& c, std::span<const std::string> texts);

// People's values as the frame carries them: a slave, pod or ID one less.
std::vector<long long> wire_values(const ardfunc::protocol::command& c, std::span<const long long> shown);

}  // namespace input
