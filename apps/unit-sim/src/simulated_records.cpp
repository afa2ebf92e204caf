// SPDX-License-Identifier: GPL-3.0-or-later
// A plausible few days of a unit's history: sensor rounds that follow day and
// night, soil that dries until its pod is watered, the odd failed watering.
#include "unit_sim/simulated_records.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <tuple>

#include "ardfunc/calendar.hpp"
#include "ardfunc/wire_values.hpp"
#include "unit_sim/float_bytes.hpp"

namespace unit_sim {

namespace {

// Builds a history by stepping a clock and the soil state of each pod through sensor rounds, every
// record being stamped and stored by `next`. All random values come from one seeded generator, so
// the order of the draws is part of the result: an added or moved draw changes the records after
// it for the same seed. The count only decides where the history is cut, so a shorter one is the
// beginning of a longer one. live_day_change stands apart, with a generator of its own and no
// state kept between calls.
constexpr int slave_count = 2;
constexpr int pod_count = 4;
constexpr int dry_below = 400;    // a pod is watered once its soil reads under this
constexpr int round_minutes = 90;  // between sensor rounds
// Only the pauses between rounds count it down: at 90 minutes each, 420 goes 330, 240, 150, 60, 0,
// so the fifth round after a failure may water again.
constexpr int lockout_minutes = 7 * 60;

void put_float(ardfunc::history_record& r, std::size_t at, double value) {
    const auto b = float_bytes(static_cast<float>(value));
    std::copy(b.begin(), b.end(), r.begin() + static_cast<std::ptrdiff_t>(at));
}

void put_u16(ardfunc::history_record& r, std::size_t at, int value) {
    std::tie(r[at], r[at + 1]) = ardfunc::int_split(value);
}

// Limits rather than wraps: 300 becomes 255, not 44.
ardfunc::byte as_byte(int value) { return static_cast<ardfunc::byte>(std::clamp(value, 0, 255)); }

// The unit's clock: day-month-year hour:minute with a two-digit year.
struct unit_clock {
    int day, month, year, hour, minute;

    // Expects minutes of 0 or more. 23:50 plus 100 gives minute 150, so hour 25 and minute 30,
    // which becomes 01:30 the next day.
    void advance(int minutes) {
        minute += minutes;
        hour += minute / 60;
        minute %= 60;
        while (hour >= 24) {
            hour -= 24;
            if (++day > ardfunc::days_in_month(ardfunc::unit_year_zero + year, month)) {
                day = 1;
                if (++month > 12) {
                    month = 1;
                    ++year;
                }
            }
        }
    }
    double hours() const { return hour + minute / 60.0; }
};

// The moisture is kept unrounded and without noise; only the reading made from it is rounded and
// clamped.
struct pod_state {
    double moisture;
    double thirst;  // how fast this pod's soil dries, relative to the others
    int locked_minutes = 0;
};

class history_maker {
public:
    history_maker(int count, std::uint32_t seed) : count_(count), rng_(seed) {
        // Braces evaluate their values from left to right, which fixes the order of the three
        // draws.
        clock_ = {uniform(1, 20), uniform(3, 6), 26, 6, uniform(0, 20)};
        for (int p = 0; p < pod_count; ++p) pods_.push_back({real(500, 800), real(0.8, 1.3)});
        // The history opens dry, so that its first round shows a watering and a failed one.
        pods_[0].moisture = real(300, 370);
        // At most 370 against a limit of 400 leaves 30 for a noise spread of 3, so the first
        // reading falls under the limit.
        pods_[1].moisture = real(300, 370);
    }

    std::vector<ardfunc::history_record> make() {
        unknown_event();  // the unit's own start-up note
        // Rounds are made whole and may overshoot the count; the resize below then only ever cuts.
        for (bool first = true; static_cast<int>(records_.size()) < count_; first = false) {
            sensor_round(first);
            const int pause = round_minutes + uniform(-10, 10);
            clock_.advance(pause);
            for (pod_state& pod : pods_) {
                pod.locked_minutes = std::max(0, pod.locked_minutes - pause);
                // Uses the sun at the end of the pause for all of it. With thirst 1, a 90-minute
                // pause takes about 48 in full sun (0.53 a minute) and 7 at night.
                pod.moisture -= drying_per_minute(pod) * pause;
            }
            day_drift_ += real(-0.15, 0.15);
        }
        records_.resize(static_cast<std::size_t>(count_));
        return records_;
    }

private:
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    double real(double low, double high) { return std::uniform_real_distribution<double>(low, high)(rng_); }
    double noise(double spread) { return std::normal_distribution<double>(0.0, spread)(rng_); }

    // 0 at night, 1 at noon.
    double sun() const {
        const double h = clock_.hours();
        // Half a sine from 6:00 to 20:00, highest at 13:00.
        return h < 6 || h > 20 ? 0.0 : std::sin(std::numbers::pi * (h - 6) / 14);
    }
    double drying_per_minute(const pod_state& pod) const { return (0.08 + 0.45 * sun()) * pod.thirst; }

    // The reference points into records_ and is good only until the next call, which may move the
    // vector. The clock steps on a minute after stamping, so no two records share a time.
    ardfunc::history_record& next(int type) {
        ardfunc::history_record r{};
        r[0] = as_byte(clock_.day);
        r[1] = as_byte(clock_.month);
        r[2] = as_byte(clock_.year % 100);
        r[3] = as_byte(clock_.hour);
        r[4] = as_byte(clock_.minute);
        r[5] = as_byte(type);
        records_.push_back(r);
        clock_.advance(1);
        return records_.back();
    }

    void unknown_event() {
        constexpr int types[] = {7, 12, 200};
        auto& r = next(types[uniform(0, 2)]);
        for (std::size_t b = 6; b < 16; ++b) r[b] = as_byte(uniform(0, 255));
    }

    void sensor_round(bool first) {
        const double h = clock_.hours();
        // Crosses zero at 9:00 and peaks at 15:00. The hour is read once, before the round's
        // records move the clock.
        const double daily = std::sin(2 * std::numbers::pi * (h - 9) / 24);
        const double clouds = real(0.6, 1.0);
        for (int s = 0; s < slave_count; ++s) {
            // Slave 1 stands in the greenhouse: warmer, shadier.
            const double air = 17 + day_drift_ + 7 * daily + 2.5 * s + noise(0.3);
            auto& r = next(3);
            r[6] = as_byte(s);
            // At most 240, which fits the single byte without clamping.
            r[7] = as_byte(static_cast<int>(std::lround(sun() * 240 * clouds * (s == 1 ? 0.8 : 1.0))));
            put_float(r, 8, air);
            // Drier as it warms: at 24 degrees, 58 - 2.2 * 7 = 42.6 before noise.
            put_float(r, 12, std::clamp(58 - 2.2 * (air - 17) + noise(1.5), 20.0, 97.0));
        }
        for (int p = 0; p < pod_count; ++p) {
            pod_state& pod = pods_[static_cast<std::size_t>(p)];
            auto& r = next(4);
            r[6] = as_byte(p);
            put_float(r, 7, 15 + 0.5 * p + day_drift_ + 3 * std::sin(2 * std::numbers::pi * (h - 12) / 24) + noise(0.2));
            const int reading = static_cast<int>(std::lround(pod.moisture + noise(3)));
            put_u16(r, 11, std::clamp(reading, 0, 1023));
            // Comes last because water adds records and may invalidate `r`. It decides on the
            // noisy reading, the one just logged, not on the true moisture.
            if (reading < dry_below && pod.locked_minutes == 0) water(p, first && p == 1);
        }
        if (!first && uniform(0, 59) == 0) unknown_event();
    }

    // A failed watering locks the pod's pump out for some hours.
    void water(int p, bool fail) {
        pod_state& pod = pods_[static_cast<std::size_t>(p)];
        if (fail || uniform(0, 29) == 0) {
            // A failure leaves two records, type 2 and then type 0, and the soil gets no water.
            next(2)[6] = as_byte(p);
            next(0)[6] = as_byte(p);
            pod.locked_minutes = lockout_minutes;
            return;
        }
        const int amount = uniform(15, 35) * 10;
        auto& r = next(1);
        r[6] = as_byte(p);
        put_u16(r, 7, amount);
        // 300 at a factor of 1.1 lifts 380 to 710; the cap keeps wet soil below the top reading of
        // 1023.
        pod.moisture = std::min(920.0, pod.moisture + amount * real(1.0, 1.2));
    }

    int count_;
    std::mt19937 rng_;
    unit_clock clock_{};
    std::vector<pod_state> pods_;
    double day_drift_ = 0;
    std::vector<ardfunc::history_record> records_;
};

}  // namespace

std::vector<ardfunc::history_record> simulated_records(int count, std::uint32_t seed) {
    // A negative count would turn into a huge size in make's resize.
    if (count <= 0) return {};
    return history_maker(count, seed).make();
}

day_change live_day_change(std::uint32_t seed, int unit, std::chrono::milliseconds elapsed) {
    // Drawn from the seed and the unit alone, so that every reading of a run agrees.
    std::mt19937 rng(seed * 7919u + static_cast<std::uint32_t>(unit));
    // The multiplier keeps neighbours apart: with a plain sum, seed 1 with unit 1 would draw the
    // same as seed 2 with unit 0.
    const double start_hour = 6 + std::uniform_int_distribution<int>(0, 4)(rng);
    const double strength = std::uniform_real_distribution<double>(0.8, 1.2)(rng);
    // 60000 ms make one simulated hour, so 90 real seconds are 1.5 hours.
    const double hours = static_cast<double>(elapsed.count()) * simulated_minutes_per_second / 60000.0;
    const auto sun_at = [](double h) {
        h = std::fmod(h, 24.0);
        return h < 6 || h > 20 ? 0.0 : std::sin(std::numbers::pi * (h - 6) / 14);
    };
    // Taking off the starting value makes the change 0 at first, and negative once the sun is
    // lower than it was: from 10:00 into the night it is about -0.78.
    const double sun = sun_at(start_hour + hours) - sun_at(start_hour);
    // The same curve two hours late.
    const double soil_sun = sun_at(start_hour + hours - 2) - sun_at(start_hour - 2);
    day_change c;
    c.light_lux = static_cast<int>(std::lround(110 * strength * sun));
    c.air_temperature_c = 6 * strength * sun;
    c.air_humidity_percent = -15 * strength * sun;
    c.soil_temperature_c = 3 * strength * soil_sun;
    // A sawtooth: at strength 1 it reaches -152 after 19 simulated hours and is back at 0 at 20.
    c.soil_moisture = -static_cast<int>(std::lround(8 * strength * std::fmod(hours, 20.0)));
    return c;
}

}  // namespace unit_sim
