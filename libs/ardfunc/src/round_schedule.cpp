// SPDX-License-Identifier: MIT
// A watch's rounds on their schedule.
#include "ardfunc/round_schedule.hpp"

#include <stdexcept>

namespace ardfunc {

round_schedule::round_schedule(clock::duration interval, clock::time_point first) : interval_(interval), next_(first) {
    if (interval <= clock::duration::zero()) throw std::invalid_argument("round_schedule: the interval must be positive");
}

round_schedule::clock::duration round_schedule::wait(clock::time_point now) const {
    return now >= next_ ? clock::duration::zero() : next_ - now;
}

long long round_schedule::start_round(clock::time_point now) {
    if (now < next_) throw std::logic_error("round_schedule: a round started before its time");
    // This round takes the place of the latest one due; those before it are missed.
    const long long missed = (now - next_) / interval_;
    next_ += (missed + 1) * interval_;
    return missed;
}

}  // namespace ardfunc
