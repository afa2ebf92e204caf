// SPDX-License-Identifier: GPL-3.0-or-later
// A unit's history: a plausible few days of records of every event type, from a seed.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "ardfunc/history_file.hpp"

namespace unit_sim {

// Two slaves and four pods read every 90 minutes or so; air and light follow
// day and night, soil dries until its pod is watered, a failed watering is
// followed by a lockout of that pod, and about one round in sixty leaves an
// event of a type the tools do not know. The first eight records cover all
// five event types and an unknown one, so that even a short history shows
// every sentence of the log. Time stamps advance and are valid dates of 2026.
std::vector<ardfunc::history_record> simulated_records(int count, std::uint32_t seed);

// How far a live reading has moved from the first one, `elapsed` after it:
// the simulated day runs an hour each real minute from a morning hour the seed
// chooses; light, air and soil follow the sun (the soil later), humidity
// falls as the air warms, and the soil dries until its pod is watered every
// twenty simulated hours. All 0 at the start; each slave and pod differs a
// little, by the seed.
struct day_change {
    int light_lux = 0;
    double air_temperature_c = 0;
    double air_humidity_percent = 0;
    double soil_temperature_c = 0;
    int soil_moisture = 0;
};
// Simulated time per real time.
inline constexpr int simulated_minutes_per_second = 1;
day_change live_day_change(std::uint32_t seed, int unit, std::chrono::milliseconds elapsed);

}  // namespace unit_sim
