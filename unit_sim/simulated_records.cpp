/*
 * Generates plausible history records from a count and a seed. One loop advances a clock, picks an
 * event type and fills the data bytes that type uses, writing wider values through two small
 * helpers. Every random value comes from one generator in a fixed order, so a seed repeats its
 * records and a shorter list is the start of a longer one. Adding or moving a draw changes what
 * follows it.
 */
#include "simulated_records.hpp"

#include <algorithm>
#include <random>
#include <tuple>

#include "ardfunc/wire_values.hpp"
#include "float_bytes.hpp"

namespace unit_sim {

namespace {

void put_float(ardfunc::history_record& r, std::size_t at, float value) {
    const auto b = float_bytes(value);
    std::copy(b.begin(), b.end(), r.begin() + static_cast<std::ptrdiff_t>(at));
}

void put_u16(ardfunc::history_record& r, std::size_t at, int value) {
    std::tie(r[at], r[at + 1]) = ardfunc::int_split(value);
}

}  // namespace

std::vector<ardfunc::history_record> simulated_records(int count, std::uint32_t seed) {
    std::mt19937 rng(seed);
    auto uniform = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    auto real = [&rng](double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng); };

    std::vector<ardfunc::history_record> records;
    // A clock that starts on a spring morning and moves on by minutes.
    int day = 1 + uniform(0, 27), month = 3 + uniform(0, 3), year = 21, hour = 6, minute = 0;
    for (int i = 0; i < count; ++i) {
        // At most 59 + 47 = 106 minutes, so no more than one hour and one day carry over: 23:50
        // plus 20 becomes 00:10 the next day.
        minute += uniform(1, 47);
        hour += minute / 60;
        minute %= 60;
        if (hour >= 24) {
            hour -= 24;
            // Months end after day 28, a day that every real month has.
            if (++day > 28) {
                day = 1;
                ++month;
            }
        }
        ardfunc::history_record r{};
        r[0] = static_cast<ardfunc::byte>(day);
        r[1] = static_cast<ardfunc::byte>(month);
        r[2] = static_cast<ardfunc::byte>(year);
        r[3] = static_cast<ardfunc::byte>(hour);
        r[4] = static_cast<ardfunc::byte>(minute);
        // Then mostly known events; one in ten is of a type this tool does not know.
        int type = i;
        // The first six records take types 0 to 5 in turn, so five already show each known event.
        if (i >= 6) type = uniform(0, 9) < 9 ? uniform(0, 4) : (uniform(0, 1) ? 5 : 200);
        r[5] = static_cast<ardfunc::byte>(type);
        // Bytes that a case does not set stay 0 from r{}.
        switch (type) {
            case 0: r[6] = static_cast<ardfunc::byte>(uniform(1, 3)); break;
            case 1:
                r[6] = static_cast<ardfunc::byte>(uniform(0, 11));
                // Tens from 50 to 600, a range that needs two bytes.
                put_u16(r, 7, uniform(5, 60) * 10);
                break;
            case 2: r[6] = static_cast<ardfunc::byte>(uniform(0, 11)); break;
            case 3:
                r[6] = static_cast<ardfunc::byte>(uniform(0, 5));
                r[7] = static_cast<ardfunc::byte>(uniform(0, 255));
                put_float(r, 8, static_cast<float>(real(12.0, 31.0)));
                put_float(r, 12, static_cast<float>(real(25.0, 85.0)));
                break;
            case 4:
                r[6] = static_cast<ardfunc::byte>(uniform(0, 11));
                put_float(r, 7, static_cast<float>(real(10.0, 26.0)));
                put_u16(r, 11, uniform(180, 920));
                break;
            default:  // an event this tool does not know: its data is noise
                for (std::size_t b = 6; b < 16; ++b) r[b] = static_cast<ardfunc::byte>(uniform(0, 255));
        }
        records.push_back(r);
    }
    return records;
}

}  // namespace unit_sim
