// A unit's history: realistic records of every event type, from a seed.
#pragma once

#include <cstdint>
#include <vector>

#include "ardfunc/history_file.hpp"

namespace unit_sim {

// The first records cover all five event types and an unknown one, so that
// even a short history shows every sentence of the log.
std::vector<ardfunc::history_record> simulated_records(int count, std::uint32_t seed);

}  // namespace unit_sim
