// SPDX-License-Identifier: MIT
// When the rounds of a watch start: one every interval from the first, each
// at its time or later, never before it (a timer that wakes early is waited
// out, so the spacing holds on average and at every round); a stall of a
// whole interval or more skips the rounds it missed instead of making them
// up back to back.
#pragma once

#include <chrono>

namespace ardfunc {

class round_schedule {
public:
    using clock = std::chrono::steady_clock;

    // The first round is due at `first`.
    round_schedule(clock::duration interval, clock::time_point first);

    // How long from `now` until the next round is due; zero when it is due.
    clock::duration wait(clock::time_point now) const;
    // A round starts at `now`, which is not before the round due: the next
    // is due an interval after this round's time. Rounds whose time passed
    // a whole interval or more before `now` are skipped; how many is returned.
    long long start_round(clock::time_point now);

    // When the next round is due.
    clock::time_point next_round() const { return next_; }
    clock::duration interval() const { return interval_; }

private:
    clock::duration interval_;
    clock::time_point next_;
};

}  // namespace ardfunc
