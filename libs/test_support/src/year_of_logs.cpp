// SPDX-License-Identifier: MIT
// A year of daily logs of six slaves and a master. Every value is a function
// of the unit and the minute of the year (smooth curves and hashed noise), so
// that any day is made without the days before it.
#include "test_support/year_of_logs.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <numbers>
#include <stdexcept>
#include <tuple>

#include "ardfunc/calendar.hpp"
#include "ardfunc/history_file.hpp"

namespace test_support {

namespace {

// Builds logs from repeatable curves and noise, with time counted in minutes from the first
// midnight of the year. Season, sun and weather shape the sensor values, which are packed into
// fixed byte positions of a record. A slave's log spreads its readings over the day; the master's
// collects the day's watering events first and fills the remaining places with pod readings.
// Nothing is carried from one call to the next, so days can be made in any order and written out
// one file at a time.
constexpr int minutes_a_day = 24 * 60;
constexpr double two_pi = 2 * std::numbers::pi;

// A number in [0, 1) that looks random and depends only on its arguments.
double hashed(std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    // Each argument has its own multiplier, so swapping two of them changes the result. Without
    // the addition to b, three zeros would stay 0 through all the mixing below.
    std::uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E5Full) * 0xBF58476D1CE4E5B9ull ^ c * 0x94D049BB133111EBull;
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    x ^= x >> 31;
    // Keeps the top 53 bits and divides by 2 to the 53rd. A double holds 53 bits exactly, so the
    // result cannot round up to 1.
    return static_cast<double>(x >> 11) / 9007199254740992.0;
}

// Noise of the unit's `channel` at `minute`, in [-1, 1).
double noise(int unit, int channel, long long minute) {
    return 2 * hashed(static_cast<std::uint64_t>(unit), static_cast<std::uint64_t>(channel), static_cast<std::uint64_t>(minute)) - 1;
}

// The day's weather, in [-1, 1], changing smoothly from one day to the next.
double weather(int channel, long long minute) {
    const double days = static_cast<double>(minute) / minutes_a_day;
    const auto day = static_cast<long long>(std::floor(days));
    // 99 is no unit's number, nor one of the 10 + pod numbers used for soil, so the weather shares
    // no noise with a reading.
    const double at_start = noise(99, channel, day), at_end = noise(99, channel, day + 1);
    // Goes from 0 at midnight through 0.5 at noon to 1 at the next midnight, flat at both ends, so
    // the curve has no corner where two days meet.
    const double blend = (1 - std::cos(std::numbers::pi * (days - static_cast<double>(day)))) / 2;
    return at_start + (at_end - at_start) * blend;
}

double hour_of(long long minute) { return static_cast<double>(minute % minutes_a_day) / 60; }

// -1 at midwinter, 1 at midsummer.
double season(long long minute) {
    // The 10 puts the minimum ten days before 1 January, on 22 December, and the maximum half a
    // year later, on 22 June.
    return -std::cos(two_pi * (static_cast<double>(minute) / minutes_a_day + 10) / year_day_count);
}

// 0 at night, 1 when the sun stands highest.
double sun(long long minute) {
    const double day_length = 12 + 4 * season(minute);
    // Daylight is centred on 12:30: about 04:30 to 20:30 at midsummer (16 hours), 08:30 to 16:30
    // at midwinter (8 hours).
    const double rise = 12.5 - day_length / 2;
    const double h = hour_of(minute);
    return h < rise || h > rise + day_length ? 0.0 : std::sin(std::numbers::pi * (h - rise) / day_length);
}

struct calendar_day {
    int year, month, day;
};

calendar_day date_of(int day_of_year) {
    // Takes a day counted from 0: 70 becomes 71, less 31 and 28, so 12 March. Day 365 runs over
    // into 1 January of the next year, which the name of the last day's log needs.
    calendar_day d{year_first_year, 1, day_of_year + 1};
    while (d.day > ardfunc::days_in_month(d.year, d.month)) {
        d.day -= ardfunc::days_in_month(d.year, d.month);
        if (++d.month > 12) {
            d.month = 1;
            ++d.year;
        }
    }
    return d;
}

// Clamps because a bare cast would wrap: 300 becomes 255, not 44.
ardfunc::byte as_byte(long long value) { return static_cast<ardfunc::byte>(std::clamp(value, 0LL, 255LL)); }

void put_float(ardfunc::history_record& r, std::size_t at, double value) {
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
    // Low byte first whatever the host's byte order: 1.0 is stored as 00 00 80 3F.
    for (std::size_t i = 0; i < 4; ++i) r[at + i] = static_cast<ardfunc::byte>(bits >> (8 * i));
}

void put_u16(ardfunc::history_record& r, std::size_t at, long long value) {
    const auto v = static_cast<unsigned>(std::clamp(value, 0LL, 65535LL));
    // Low byte first as well: 830 is stored as 3E 03.
    r[at] = static_cast<ardfunc::byte>(v & 0xFF);
    r[at + 1] = static_cast<ardfunc::byte>(v >> 8);
}

ardfunc::history_record record_at(long long minute, ardfunc::history_event event) {
    const calendar_day d = date_of(static_cast<int>(minute / minutes_a_day));
    const long long of_day = minute % minutes_a_day;
    // Fills the six bytes that all records here share; the rest stay zero until the caller writes
    // them from index 6 on. The event must be one that has a type byte.
    ardfunc::history_record r{};
    r[0] = as_byte(d.day);
    r[1] = as_byte(d.month);
    r[2] = as_byte(d.year - ardfunc::unit_year_zero);
    r[3] = as_byte(of_day / 60);
    r[4] = as_byte(of_day % 60);
    r[5] = *ardfunc::history_event_type(event);
    return r;
}

// Slave 1 stands in the greenhouse: warmer, shadier.
constexpr double slave_warmth[year_slave_count] = {0, 2.5, -1, 0.5, 1.5, -0.5};
constexpr double slave_light[year_slave_count] = {1, 0.7, 1, 0.9, 0.8, 1};

ardfunc::history_record slave_reading(int slave, long long minute) {
    const double h = hour_of(minute), s = season(minute);
    // The base runs from 4 at midwinter to 22 at midsummer, and the daily swing from 2 to 5 either
    // way, highest at 15:00. Weather channel 0 also feeds the soil in pod_reading, so air and soil
    // warm and cool together.
    const double air = 13 + 9 * s + (3.5 + 1.5 * s) * std::sin(two_pi * (h - 9) / 24) + 2.5 * weather(0, minute) +
                       slave_warmth[slave] + 0.3 * noise(slave, 0, minute);
    // Warmer air is drier: 10 degrees more take 19 off the humidity.
    const double humidity = std::clamp(62 - 1.9 * (air - 13) + 6 * weather(1, minute) + 3 * noise(slave, 1, minute), 20.0, 97.0);
    const double clouds = 0.45 + 0.55 * (weather(2, minute) + 1) / 2;
    auto r = record_at(minute, ardfunc::history_event::slave_sensors);
    r[6] = as_byte(slave);
    r[7] = as_byte(std::lround(250 * sun(minute) * clouds * slave_light[slave]));
    put_float(r, 8, air);
    put_float(r, 12, humidity);
    return r;
}

// Pod p is watered every 20 + 4p hours, from a time of its own.
long long watering_period(int pod) { return (20 + 4 * pod) * 60LL; }
// Pod 1 starts at minute 217 (03:37) and, with its period of 1440, comes next at 1657.
long long watering_at(int pod, long long n) { return 217LL * pod + n * watering_period(pod); }
bool watering_fails(int pod, long long n) { return hashed(static_cast<std::uint64_t>(pod), 7, static_cast<std::uint64_t>(n)) < 0.04; }
long long watering_amount(int pod, long long n) {
    // The hash is below 1, so the cast gives 0 to 20 and the amount 150 to 350 in steps of 10.
    return 150 + 10 * static_cast<long long>(21 * hashed(static_cast<std::uint64_t>(pod), 8, static_cast<std::uint64_t>(n)));
}

// The soil is wet after a watering and dries until the next one that works.
ardfunc::history_record pod_reading(int pod, long long minute) {
    // Before the pod's first watering n is -1, an imagined watering one period earlier, which also
    // ends the search below if all the real ones failed. Division alone would round towards zero
    // and give 0 here.
    long long n = minute >= watering_at(pod, 0) ? (minute - watering_at(pod, 0)) / watering_period(pod) : -1;
    while (n >= 0 && watering_fails(pod, n)) --n;
    const double dry_for = static_cast<double>(minute - watering_at(pod, n));
    // Falls from 830 to 400 over one period. If the next watering fails, the floor of 180 is
    // reached before the second period ends. Noise is added after the floor.
    const double moisture = std::max(180.0, 830 - dry_for * 430 / static_cast<double>(watering_period(pod))) + 4 * noise(10 + pod, 1, minute);
    const double soil = 11 + 7 * season(minute) + 1.8 * std::sin(two_pi * (hour_of(minute) - 14) / 24) + 0.3 * pod +
                        1.5 * weather(0, minute) + 0.2 * noise(10 + pod, 0, minute);
    auto r = record_at(minute, ardfunc::history_event::pod_sensors);
    r[6] = as_byte(pod);
    put_float(r, 7, soil);
    put_u16(r, 11, std::lround(moisture));
    return r;
}

struct timed_record {
    long long minute;
    int order;  // among records of one minute: readings, then waterings, then lockouts
    ardfunc::history_record record;
};

// The pods' waterings, failures and lockouts stamped within [from, to).
std::vector<timed_record> watering_events(long long from, long long to) {
    std::vector<timed_record> events;
    for (int pod = 0; pod < year_pod_count; ++pod) {
        // Starts one watering early, because a failure at 23:59 puts its lockout at 00:00 of the
        // following day, whose log must include it.
        for (long long n = std::max(0LL, (from - watering_at(pod, 0)) / watering_period(pod) - 1); watering_at(pod, n) < to; ++n) {
            const long long at = watering_at(pod, n);
            if (watering_fails(pod, n)) {
                auto failed = record_at(at, ardfunc::history_event::watering_failed);
                failed[6] = as_byte(pod);
                auto lockout = record_at(at + 1, ardfunc::history_event::lockout);
                lockout[6] = as_byte(pod);
                events.push_back({at, 1, failed});
                events.push_back({at + 1, 2, lockout});
            } else {
                auto watered = record_at(at, ardfunc::history_event::watered);
                watered[6] = as_byte(pod);
                put_u16(watered, 7, watering_amount(pod, n));
                events.push_back({at, 1, watered});
            }
        }
    }
    // Drops what the early start or a lockout past midnight put outside the window, so that
    // neighbouring days neither share nor lose an event.
    std::erase_if(events, [&](const timed_record& e) { return e.minute < from || e.minute >= to; });
    return events;
}

}  // namespace

year_log year_log_of(int unit, int day) {
    if (unit < 0 || unit >= year_unit_count || day < 0 || day >= year_day_count) {
        throw std::out_of_range("no such unit or day in the year of logs");
    }
    const long long start = static_cast<long long>(day) * minutes_a_day;
    std::vector<timed_record> timed;
    if (unit == year_master) {
        timed = watering_events(start, start + minutes_a_day);
        // Events take places from the readings, which keeps the total at year_log_records.
        const long long readings = year_log_records - static_cast<long long>(timed.size());
        for (long long k = 0; k < readings; ++k) {
            // Multiplies before dividing to spread the rounding: 250 readings fall at minutes 0,
            // 5, 11, 17 and so on.
            const long long minute = start + k * minutes_a_day / readings;
            timed.push_back({minute, 0, pod_reading(static_cast<int>(k % year_pod_count), minute)});
        }
        // The readings were appended after the events, so both must be merged by time.
        std::stable_sort(timed.begin(), timed.end(),
                         [](const timed_record& a, const timed_record& b) { return std::tie(a.minute, a.order) < std::tie(b.minute, b.order); });
    } else {
        // Without an outage off_from is the end of the day, which no minute reaches, so nothing is
        // shifted.
        int off_from = minutes_a_day, off_for = 0;
        for (const year_outage& o : year_outages) {
            if (o.unit == unit && o.day == day) std::tie(off_from, off_for) = std::pair(o.from_minute, o.to_minute - o.from_minute);
        }
        const long long on = minutes_a_day - off_for;
        for (long long k = 0; k < year_log_records; ++k) {
            // Spreads the readings over the recorded minutes only, then moves those after the gap.
            // With 310 minutes off from 04:10, reading 56 falls at minute 247 (04:07) and reading
            // 57 at 251, moved to 561 (09:21).
            long long minute = k * on / year_log_records;
            if (minute >= off_from) minute += off_for;
            timed.push_back({start + minute, 0, slave_reading(unit, start + minute)});
        }
    }
    year_log log;
    for (const timed_record& t : timed) log.records.push_back(t.record);

    // Dumped the next day, a minute after the unit before.
    const calendar_day next = date_of(day + 1);
    std::tm when{};
    // std::tm counts years from 1900 and months from 0. Unit 3 on day 364 is stamped 1 January
    // 2027, 00:03.
    when.tm_year = next.year - 1900;
    when.tm_mon = next.month - 1;
    when.tm_mday = next.day;
    when.tm_min = unit;
    log.name = ardfunc::history_log_stem(when) + ".txt";
    return log;
}

std::vector<std::filesystem::path> write_year_of_logs(const std::filesystem::path& folder, int first_day, int day_count) {
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> paths;
    for (int day = first_day; day < first_day + day_count; ++day) {
        for (int unit = 0; unit < year_unit_count; ++unit) {
            // Throws std::out_of_range for a day outside the year, after the logs of the days
            // before it have been written.
            const year_log log = year_log_of(unit, day);
            paths.push_back(folder / log.name);
            std::ofstream out(paths.back(), std::ios::binary);
            ardfunc::wirte_history_file(out, log.records);
            // Closing flushes the buffer, so the check below also catches a disk that fills up on
            // the last write.
            out.close();
            if (!out) throw std::runtime_error(paths.back().string() + ": could not be written");
        }
    }
    return paths;
}

}  // namespace test_support
