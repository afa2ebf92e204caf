// SPDX-License-Identifier: MIT
// A watch's rounds against a timer that wakes early or late, on a clock the
// test moves: each round at its time or after, never before; the spacing
// held over an hour; a stall skips what it missed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ardfunc/round_schedule.hpp"

using namespace ardfunc;
using namespace std::chrono_literals;
using clock_type = round_schedule::clock;

namespace {

// A timer armed for `wait` that wakes up to the fraction `early` of it
// before, or `late` after, in whole milliseconds, as a coarse system timer does.
struct coarse_timer {
    double early, late;
    std::mt19937 random{7};
    clock_type::duration fires_after(clock_type::duration wait) {
        const auto armed = std::chrono::ceil<std::chrono::milliseconds>(wait);
        const auto ms = static_cast<double>(armed.count());
        std::uniform_int_distribution<long long> off(-static_cast<long long>(ms * early), static_cast<long long>(ms * late));
        return armed + std::chrono::milliseconds(off(random));
    }
};

struct watched {
    std::vector<clock_type::time_point> starts;
    long long skipped = 0;
};

// Rounds for `length` of the clock, each taking `round_takes`, the timer
// waking as it will; `stall` holds the clock once, after round 10.
watched run(round_schedule& schedule, clock_type::time_point& now, clock_type::duration length, coarse_timer& timer,
            clock_type::duration round_takes, clock_type::duration stall = {}) {
    watched w;
    const auto end = now + length;
    while (now < end) {
        if (const auto wait = schedule.wait(now); wait > clock_type::duration::zero()) {
            now += timer.fires_after(wait);
            continue;
        }
        w.starts.push_back(now);
        w.skipped += schedule.start_round(now);
        now += round_takes;
        if (w.starts.size() == 10) now += stall;
    }
    return w;
}

}  // namespace

// 12.3 s entered, an hour watched with a timer that wakes up to 5 % early
// (the fault seen: rounds 11.997 s apart on average) or late: every round
// starts on its slot or after it, late only by the timer's lateness, and the
// rounds are 12.3 s apart on average.
TEST(RoundSchedule, RoundsStartOnTheirSlotNeverBeforeItAndKeepTheIntervalOnAverage) {
    struct row {
        double early, late;
    };
    for (const row r : {row{0.05, 0}, row{0, 0.05}, row{0.05, 0.05}, row{0.5, 0}}) {
        SCOPED_TRACE(testing::Message() << "early " << r.early << ", late " << r.late);
        const auto interval = 12300ms;
        clock_type::time_point now{};
        const auto first = now;
        round_schedule schedule(interval, first);
        coarse_timer timer{r.early, r.late};
        const watched w = run(schedule, now, 1h, timer, 40ms);
        EXPECT_EQ(w.skipped, 0);
        ASSERT_EQ(w.starts.size(), 293u);  // 3600 s / 12.3 s, the first at 0
        const auto lateness = std::chrono::duration_cast<clock_type::duration>(interval * r.late) + 1ms;
        for (std::size_t k = 0; k < w.starts.size(); ++k) {
            const auto slot = first + static_cast<long long>(k) * interval;
            EXPECT_GE(w.starts[k], slot) << "round " << k;
            EXPECT_LT(w.starts[k] - slot, lateness) << "round " << k;
        }
        const auto spacing = (w.starts.back() - w.starts.front()) / static_cast<long long>(w.starts.size() - 1);
        EXPECT_LT(std::chrono::abs(spacing - interval), lateness / 292 + 1ms);
    }
}

// Held up for 40 s after the tenth round (a suspended process): the three
// rounds whose time passed by a whole interval are skipped, and the rounds
// after stay on the same slots.
TEST(RoundSchedule, AStallSkipsTheRoundsItMissedAndTheSlotsStay) {
    const auto interval = 10s;
    clock_type::time_point now{};
    const auto first = now;
    round_schedule schedule(interval, first);
    coarse_timer timer{0.05, 0.05};
    const watched w = run(schedule, now, 200s, timer, 40ms, 40s);
    EXPECT_EQ(w.skipped, 3);
    ASSERT_EQ(w.starts.size(), 17u);
    for (std::size_t k = 10; k < w.starts.size(); ++k) {
        const auto slot = first + static_cast<long long>(k + 3) * interval;
        EXPECT_GE(w.starts[k], slot) << "round " << k;
        EXPECT_LT(w.starts[k] - slot, interval) << "round " << k;
    }
}

// Exactly a whole interval late: that round is skipped; a hair less is not.
TEST(RoundSchedule, ARoundLateByAWholeIntervalIsSkipped) {
    struct row {
        clock_type::duration late;
        long long skipped;
        clock_type::duration next;  // after the start
    };
    const row rows[] = {{0ms, 0, 10s}, {9999ms, 0, 1ms}, {10s, 1, 10s}, {25s, 2, 5s}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.late.count());
        const clock_type::time_point first{};
        round_schedule schedule(10s, first);
        EXPECT_EQ(schedule.wait(first - 3ms), 3ms);
        EXPECT_EQ(schedule.wait(first), clock_type::duration::zero());
        EXPECT_EQ(schedule.start_round(first + r.late), r.skipped);
        EXPECT_EQ(schedule.wait(first + r.late), r.next);
    }
}

TEST(RoundSchedule, ARoundBeforeItsTimeIsAFaultOfTheCaller) {
    round_schedule schedule(10s, clock_type::time_point{} + 10s);
    EXPECT_THROW(schedule.start_round(clock_type::time_point{} + 9s), std::logic_error);
    EXPECT_THROW(round_schedule(0s, clock_type::time_point{}), std::invalid_argument);
}
