// SPDX-License-Identifier: MIT
// Rendering history records as the history log text.
#include "ardfunc/history_file.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "digits.hpp"

namespace ardfunc {

char* write_history_float(char* out, double value) {
    if (std::isnan(value)) return std::copy_n("nan", 3, out);
    if (std::isinf(value)) return value < 0 ? std::copy_n("-inf", 4, out) : std::copy_n("inf", 3, out);
    char* const room_end = out + history_float_room;
    // Below 2^45 neighbouring doubles are less than a hundredth apart, so at
    // most one number of hundredths reads back as `value`; when one does, its
    // text is the shortest that reads back, and the one the rounding below
    // gives: written by hand, without the rounding.
    if (std::fabs(value) < 0x1p45) {
        // A candidate, checked next: adding a half and cutting can miss by
        // one where llround would not, and then the check fails either way.
        const auto hundredths = static_cast<long long>(std::fabs(value) * 100 + 0.5);
        if (static_cast<double>(hundredths) / 100 == std::fabs(value)) {
            if (std::signbit(value)) *out++ = '-';
            out = digits::write_number(out, hundredths / 100);
            *out++ = '.';
            const int cents = static_cast<int>(hundredths % 100);
            *out++ = static_cast<char>('0' + cents / 10);
            if (cents % 10 != 0) *out++ = static_cast<char>('0' + cents % 10);
            return out;
        }
    }
    // Fixed notation with a precision rounds the exact binary value, ties to
    // even, which is what the log promises; reading it back gives the double
    // nearest to that hundredth.
    char buf[400];
    auto rounded_end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2).ptr;
    double rounded = 0.0;
    std::from_chars(buf, rounded_end, rounded);
    const bool positional = std::fabs(rounded) < 1e16;
    char* end = std::to_chars(out, room_end, rounded, positional ? std::chars_format::fixed : std::chars_format::scientific).ptr;
    if (positional && std::find(out, end, '.') == end) end = std::copy_n(".0", 2, end);
    return end;
}

std::string history_float_text(double value) {
    char text[history_float_room];
    return std::string(text, write_history_float(text, value));
}

namespace {

std::string n(long long v) { return std::to_string(v); }

// One line of the log: the entry's number and stamp, its event's sentence.
std::string log_line(long long number, const history_entry& e) {
    const auto& t = e.stamp;
    std::string line = n(number) + " " + n(t[0]) + "-" + n(t[1]) + "-" + n(t[2]) + " " + n(t[3]) + ":" + n(t[4]) + " ";
    namespace text = protocol::texts::log_sentences;
    switch (e.event) {
        case history_event::lockout:
            line += text::lockout;
            line += n(e.lockout);
            line += text::sentence_end;
            break;
        case history_event::watered:
            line += text::watered;
            line += n(e.pod);
            line += text::watered_with;
            line += n(e.water_ml);
            line += text::watered_end;
            break;
        case history_event::watering_failed:
            line += text::watering_failed;
            line += n(e.pod);
            line += text::watering_failed_end;
            break;
        case history_event::slave_sensors:
            line += text::slave_sensors;
            line += n(e.slave);
            line += text::light;
            line += n(e.light_lux);
            line += text::air_temperature;
            line += history_float_text(e.air_temperature_c);
            line += text::air_humidity;
            line += history_float_text(e.air_humidity_percent);
            line += text::slave_sensors_end;
            break;
        case history_event::pod_sensors:
            line += text::pod_sensors;
            line += n(e.pod);
            line += text::soil_temperature;
            line += history_float_text(e.soil_temperature_c);
            line += text::soil_moisture;
            line += n(e.soil_moisture);
            line += text::sentence_end;
            break;
        case history_event::unknown:
            // A line of its own with the raw data: once the unit's history
            // is erased this log is the only copy of it.
            line += text::unknown_event;
            line += n(e.unknown_type.value_or(0));
            line += text::unknown_data;
            for (int b : e.unknown_data.value_or(std::array<int, 10>{})) line.append(" ").append(n(b));
            line += text::sentence_end;
            break;
    }
    line += text::line_end;
    return line;
}

}  // namespace

void wirte_history_file(std::ostream& file, const std::vector<history_record>& data) {
    long long number = 1;
    for (const history_record& record : data) file << log_line(number++, decode_history_record(record));
}

std::string history_log_stem(const std::tm& local_time) {
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%d-%m-%Y %H-%M", &local_time);
    return std::string(protocol::texts::log_name_start) + stamp;
}

}  // namespace ardfunc
