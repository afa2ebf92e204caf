// SPDX-License-Identifier: MIT
// Sensor rounds: the queries, their decoded readings, and the time a round needs.
#include "ardfunc/sensor_watch.hpp"

#include <charconv>

#include "ardfunc/calendar.hpp"
#include "ardfunc/commands.hpp"
#include "ardfunc/protocol.hpp"
#include "platform.hpp"

namespace ardfunc {

namespace {

// Start bit, eight data bits, stop bit.
constexpr long long bits_per_byte = 10;

}  // namespace

// Turns the wire number into the one people use, so slave 0 is "slave 1". An event other than
// slave_sensors is named as a pod.
std::string watched_unit_name(const watched_unit& unit) {
    return (unit.event == history_event::slave_sensors ? "slave " : "pod ") +
           std::to_string(protocol::shown_number(unit.number));
}

// Recognises a sensor query from its bytes and returns the unit with its wire number, or nothing
// for other requests.
std::optional<watched_unit> unit_asked(const frame& request) {
    // The length is tested first, which keeps out a slave's shorter frames and makes sure the
    // bytes read below exist.
    if (request.size() != protocol::master_frame_length) return std::nullopt;
    for (const history_event event : {history_event::slave_sensors, history_event::pod_sensors}) {
        const char* name = event == history_event::slave_sensors ? "slave_sensors" : "pod_sensors";
        if (request[0] == protocol::find_command(name)->code) return watched_unit{event, request[1]};
    }
    return std::nullopt;
}

// Slaves come before pods, each in the order given, and repeated numbers are kept.
std::vector<watched_unit> watched_units(std::span<const int> slaves, std::span<const int> pods) {
    std::vector<watched_unit> units;
    for (int s : slaves) units.push_back({history_event::slave_sensors, s});
    for (int p : pods) units.push_back({history_event::pod_sensors, p});
    return units;
}

std::vector<watched_unit> every_watched_unit() {
    std::vector<int> slaves, pods;
    // Units are numbered from 0 as on the wire, so the last one is the limit less 1.
    for (int s = 0; s < watched_slave_limit; ++s) slaves.push_back(s);
    for (int p = 0; p < watched_pod_limit; ++p) pods.push_back(p);
    return watched_units(slaves, pods);
}

namespace {

// The unit whose number a reading carries.
int number_in(const history_entry& reading) {
    return reading.event == history_event::slave_sensors ? reading.slave : reading.pod;
}

}  // namespace

// The reply is kept beside the entry, so that when no reading comes of it missing_reading_text can
// still tell why.
sensor_reading read_sensors(ser_com& port, const watched_unit& unit) {
    sensor_reading r{unit, {}, std::nullopt};
    r.reply = unit.event == history_event::slave_sensors ? slave_sensors(port, unit.number)
                                                         : pod_sensors(port, unit.number);
    r.entry = reading_of(unit, r.reply.buf());
    return r;
}

std::optional<history_entry> reading_of(const watched_unit& unit, const reply& buf) {
    std::optional<history_entry> entry = decode_sensor_reply(unit.event, buf);
    // A well-formed reading of a different unit is turned down, or its values would be recorded
    // under the unit that was asked.
    if (entry && number_in(*entry) != unit.number) return std::nullopt;
    return entry;
}

std::string missing_reading_text(const sensor_reading& reading) {
    if (reading.entry) return "";
    if (reading.reply.status == reply_status::no_reply) return "no reply";
    if (reading.reply.status == reply_status::zero_length) return "zero length";
    // Decodes again without comparing numbers. If pod 3 was asked and pod 5 answered, the text is
    // "a reading of pod 5".
    if (const auto other = decode_sensor_reply(reading.unit.event, reading.reply.buf())) {
        return "a reading of " + watched_unit_name({reading.unit.event, number_in(*other)});
    }
    // sensor_reply_text compares against these exact words to choose its own, so both places must
    // change together.
    return "not a reading";
}

// Adds the time for requests and replies on the wire to one full read time-out per unit, so a
// round still fits when no unit answers.
std::chrono::milliseconds shortest_watch_interval(std::span<const watched_unit> units, long long speed,
                                                  std::chrono::milliseconds read_timeout) {
    long long wire_bytes = 0;
    for (const watched_unit& u : units) {
        wire_bytes += static_cast<long long>(protocol::master_frame_length + sensor_reply_size(u.event));
    }
    // Rounds up to whole milliseconds: 100 bytes at 9600 are 1,000,000 / 9600, about 104.2, so
    // 105. A speed of 0 or less adds no wire time.
    const long long wire_ms = speed > 0 ? (wire_bytes * bits_per_byte * 1000 + speed - 1) / speed : 0;
    const long long ms = wire_ms + read_timeout.count() * static_cast<long long>(units.size());
    // Rounds up to a tenth of a second, the step interval_seconds_text shows: 2105 becomes 2200.
    return std::chrono::milliseconds((ms + 99) / 100 * 100);
}

// Takes plain digits with at most one point. ".5" is accepted as 500 ms; empty text, "." and "10."
// are not.
std::optional<std::chrono::milliseconds> parse_interval_seconds(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view part = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && part.empty()) return std::nullopt;
    if (point != std::string_view::npos && part.empty()) return std::nullopt;
    for (std::string_view digits : {whole, part}) {
        for (char ch : digits) {
            // A second point is caught here too, because the split is at the first one and the
            // other remains among the decimals.
            if (ch < '0' || ch > '9') return std::nullopt;
        }
    }
    // A day is the longest interval: beyond it a watch is not watching.
    if (whole.size() > 5) return std::nullopt;
    // At most five whole digits are left by now, so the conversion cannot overflow.
    long long seconds = 0, thousandths = 0;
    if (!whole.empty()) std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
    // Missing decimals count as 0, so "1.5" gives 500. "1.2345" gives 234 here, and the 5 left
    // over raises it to 235, for 1235 ms in all.
    for (std::size_t i = 0; i < 3; ++i) thousandths = thousandths * 10 + (i < part.size() ? part[i] - '0' : 0);
    // Digits past the thousandths ("10.0000") say no more, or a little more:
    // rounded up, so that rounds never come sooner than asked.
    if (part.size() > 3 && part.substr(3).find_first_not_of('0') != std::string_view::npos) ++thousandths;
    const std::chrono::milliseconds interval(seconds * 1000 + thousandths);
    // Zero is refused, and exactly 24 hours is still allowed. The test comes after rounding, so
    // "0.0001" passes as 1 ms.
    if (interval.count() == 0 || interval > std::chrono::hours(24)) return std::nullopt;
    return interval;
}

std::string interval_seconds_text(std::chrono::milliseconds interval) {
    // Rounds up to tenths: 1234 ms gives 13 and reads "1.3", while 2000 ms gives 20 and reads "2"
    // without a decimal.
    const long long tenths = (interval.count() + 99) / 100;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) text.append(".").append(std::to_string(tenths % 10));
    return text;
}

// Returns a copy with the round as its number and the local time as its stamp; the measured values
// are untouched.
history_entry stamped_reading(const history_entry& reading, long long round, std::time_t when) {
    const std::tm local = platform::local_time(when);
    history_entry e = reading;
    e.number = round;
    // The C library counts months from 0 and years from 1900, so both are shifted to the stamp's
    // own counting.
    e.stamp = {local.tm_mday, local.tm_mon + 1, (local.tm_year + 1900 - unit_year_zero) % 100, local.tm_hour,
               local.tm_min};
    return e;
}

void write_reading_row(history_csv_writer& csv, const history_entry& reading, long long round, std::time_t when) {
    // The stamp ends at minutes, so seconds are passed separately. Both come from the same moment,
    // which keeps them from falling in different minutes.
    csv.write_row(stamped_reading(reading, round, when), platform::local_time(when).tm_sec);
}

}  // namespace ardfunc
