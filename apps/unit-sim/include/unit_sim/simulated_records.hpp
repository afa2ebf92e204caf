// A unit's history: a plausible few days of records of every event type, from a seed.
#pragma once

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

}  // namespace unit_sim
