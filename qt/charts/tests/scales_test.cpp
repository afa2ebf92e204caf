// SPDX-License-Identifier: GPL-3.0-or-later
// The scales of a chart: time ticks on whole local times, value axes at nice
// steps, labels that stand apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "charts/scales.hpp"

namespace charts {

// GoogleTest looks this up through the argument's namespace, so it has to stand in charts and not
// in the unnamed namespace below. The label is cast to its number because the stream has no text
// for the enumerator.
void PrintTo(const time_tick& t, std::ostream* out) { *out << "{" << t.at << ", label " << static_cast<int>(t.label) << "}"; }

}  // namespace charts

namespace {

using charts::time_tick;

// All times here are milliseconds. They are long long because the century row multiplies day by
// 36,400, about 3.1e12, far beyond a 32-bit int.
constexpr long long minute = 60'000, hour = 60 * minute, day = 24 * hour;
// 1 June 2026 00:00 UTC, in ms since the epoch.
constexpr long long june_1 = 1'780'272'000'000;
// The date counts from 1, so one is taken off before the days are added: june(9, 10, 20) is june_1
// plus 8 days, 10 hours and 20 minutes. The result is UTC; a row's local time comes from its
// utc_offset.
constexpr long long june(int date, int h, int m) { return june_1 + (date - 1) * day + h * hour + m * minute; }

// One row of the table. The span, the offset and the expected ticks are in milliseconds, the ticks
// in UTC even where an offset is given. finest_step stands last with a default, so a row that
// leaves it out is tested with whole minutes.
struct ticks_case {
    const char* name;
    // Defined as a friend so that GoogleTest finds it by the argument's type; a failure then shows
    // the row's name and not its raw contents.
    friend void PrintTo(const ticks_case& c, std::ostream* out) { *out << c.name; }
    long long x_min, x_max, utc_offset;
    int max_count;
    std::vector<time_tick> ticks;
    long long finest_step = 60'000;
};

class TimeTicks : public testing::TestWithParam<ticks_case> {};

TEST_P(TimeTicks, FallOnWholeLocalTimesInsideTheSpanAsManyAsThereIsRoomFor) {
    const ticks_case& c = GetParam();
    // The casts lose nothing: these times stay far below 2^53, up to which a double holds every
    // whole number. The vectors are compared whole, so order, count and labels must all match.
    EXPECT_EQ(charts::nice_time_ticks(double(c.x_min), double(c.x_max), c.utc_offset, c.max_count, c.finest_step), c.ticks);
}

constexpr auto date_and_time = charts::tick_label::date_and_time, date = charts::tick_label::date;
constexpr auto time_of_day = charts::tick_label::time, date_and_seconds = charts::tick_label::date_and_seconds;
constexpr auto seconds = charts::tick_label::time_with_seconds, date_and_year = charts::tick_label::date_and_year;
constexpr long long second = 1000;

// With the offset of 5:30, 10:30 UTC is 16:00 local, hence ticks on the half hours. In the century
// row, ticks every 20 * 364 days would be six (0 to 100), one over the limit; every 21 gives five,
// as the next, at 105, lies past the end. The lambda turns each name into part of a test name, so
// names must be unique and plain letters or digits.
INSTANTIATE_TEST_SUITE_P(
    ChartScales, TimeTicks,
    testing::Values(
        ticks_case{"HourlyOverAFewHours", june(9, 10, 20), june(9, 14, 50), 0, 4,
                   {{june(9, 11, 0), date_and_time}, {june(9, 12, 0), time_of_day}, {june(9, 13, 0), time_of_day},
                    {june(9, 14, 0), time_of_day}}},
        ticks_case{"OnLocalHoursHalfAnHourOffUtc", june(9, 10, 20), june(9, 12, 50), 5 * hour + 30 * minute, 3,
                   {{june(9, 10, 30), date_and_time}, {june(9, 11, 30), time_of_day}, {june(9, 12, 30), time_of_day}}},
        ticks_case{"MidnightIsLabelledByItsDate", june(9, 20, 0), june(10, 4, 0), 0, 3,
                   {{june(9, 21, 0), date_and_time}, {june(10, 0, 0), date}, {june(10, 3, 0), time_of_day}}},
        ticks_case{"DailyWhereThereIsRoomForFewLabelledByDateOnly", june(9, 5, 0), june(12, 5, 0), 0, 4,
                   {{june(10, 0, 0), date}, {june(11, 0, 0), date}, {june(12, 0, 0), date}}},
        ticks_case{"MinutesWhenZoomedIn", june(9, 10, 3), june(9, 10, 31), 0, 4,
                   {{june(9, 10, 10), date_and_time}, {june(9, 10, 20), time_of_day}, {june(9, 10, 30), time_of_day}}},
        // Half minutes would fit eight labels, but steps are whole minutes at least.
        ticks_case{"NoFinerThanTheFinestStep", june(9, 10, 3), june(9, 10, 6), 0, 8,
                   {{june(9, 10, 3), date_and_time}, {june(9, 10, 4), time_of_day}, {june(9, 10, 5), time_of_day},
                    {june(9, 10, 6), time_of_day}}},
        ticks_case{"HalfMinutesWhereSecondsAreAllowed", june(9, 10, 3), june(9, 10, 5), 0, 8,
                   {{june(9, 10, 3), date_and_seconds}, {june(9, 10, 3) + 30 * second, seconds}, {june(9, 10, 4), seconds},
                    {june(9, 10, 4) + 30 * second, seconds}, {june(9, 10, 5), seconds}},
                   second},
        ticks_case{"SecondsOverAFewSeconds", june(9, 10, 3) + 2 * second, june(9, 10, 3) + 47 * second, 0, 4,
                   {{june(9, 10, 3) + 10 * second, date_and_seconds}, {june(9, 10, 3) + 20 * second, seconds},
                    {june(9, 10, 3) + 30 * second, seconds}, {june(9, 10, 3) + 40 * second, seconds}},
                   second},
        ticks_case{"ACenturyTakesEveryFewWidestStepsWithTheYear", 0, 100 * 364 * day, 0, 5,
                   {{0, date_and_year},
                    {21 * 364 * day, date_and_year},
                    {42 * 364 * day, date_and_year},
                    {63 * 364 * day, date_and_year},
                    {84 * 364 * day, date_and_year}}},
        ticks_case{"NoneInAReversedSpan", june(9, 5, 0), june(8, 5, 0), 0, 9, {}}),
    [](const testing::TestParamInfo<ticks_case>& info) { return info.param.name; });

// The step expected is the smallest nice one that divides the span into at most max_count parts:
// 400 / 4 is exactly 100, while 402.5 / 4 is 100.6 and moves up to 200. A span of 0 has no such
// step and gets 1.
TEST(ChartScales, ANiceStepIsOneTwoOrFiveTimesAPowerOfTen) {
    const struct {
        double span;
        int max_count;
        double step;
    } cases[] = {{400, 4, 100}, {402.5, 4, 200}, {115, 4, 50}, {3, 10, 0.5}, {0, 4, 1}, {1e6, 3, 5e5}};
    for (const auto& c : cases) EXPECT_EQ(charts::nice_step(c.span, c.max_count), c.step) << c.span << " / " << c.max_count;
}

// A value axis holds every reading with a little room, starts at whole steps,
// and has no more steps than asked; readings that are never below 0 get no axis below it.
TEST(ChartScales, AValueAxisHoldsTheReadingsAtWholeNiceSteps) {
    // An axis reads low, high, step. For 12.3 to 27.9, step 5 makes four steps from 10 to 30; with
    // at most 3 allowed, the step becomes 10. Equal readings still get an axis of some height: 540
    // gives 539.5 to 540.5.
    const struct {
        double low, high;
        int max_steps;
        charts::value_axis axis;
    } cases[] = {{12.3, 27.9, 8, {10, 30, 5}},         {12.3, 27.9, 3, {10, 30, 10}}, {0, 255, 6, {0, 300, 50}},
                 {540, 540, 4, {539.5, 540.5, 0.5}}, {-3.2, 4.1, 4, {-5, 5, 5}},    {0.2, 0.4, 5, {0, 1, 0.2}},
                 {400, 402, 1, {0, 500, 500}}};
    for (const auto& c : cases) {
        // The checks below are shared by all rows, so the trace is what tells which row failed.
        SCOPED_TRACE(testing::Message() << c.low << " to " << c.high << " in " << c.max_steps << " steps");
        const charts::value_axis got = charts::value_axis_of(c.low, c.high, c.max_steps);
        EXPECT_EQ(got, c.axis);
        // The low end may equal the lowest reading, as in 0 to 255, but the high end must lie
        // strictly above the highest.
        EXPECT_LE(got.low, c.low);
        EXPECT_GT(got.high, c.high);
        EXPECT_LE((got.high - got.low) / got.step, c.max_steps);
    }
}

// The top is the largest amount times 1.25 and need not be a whole step: 230 gives 287.5 with step
// 100. Both 0 and NAN give the axis that a largest amount of 100 would, 0 to 125.
TEST(ChartScales, AnAxisOfAmountsStartsAtZeroWithRoomAboveTheLargestForItsLabel) {
    const struct {
        double largest;
        charts::value_axis axis;
    } cases[] = {{230, {0, 287.5, 100}}, {NAN, {0, 125, 50}}, {1200, {0, 1500, 500}}, {0, {0, 125, 50}}};
    for (const auto& c : cases) EXPECT_EQ(charts::amount_axis_of(c.largest, 4), c.axis) << c.largest;
}

// A box reads left, top, right, bottom. printed holds one entry for each box, in the same order.
struct labels_case {
    const char* name;
    friend void PrintTo(const labels_case& c, std::ostream* out) { *out << c.name; }
    std::vector<charts::label_box> boxes;  // by their left edge
    std::vector<bool> printed;
};

class LabelsApart : public testing::TestWithParam<labels_case> {};

TEST_P(LabelsApart, PrintEachThatOverlapsNoneBeforeIt) {
    const labels_case& c = GetParam();
    double widest = 0;
    // Measured from the row's own boxes, so no row has to state it; without boxes it stays 0.
    for (const auto& b : c.boxes) widest = std::max(widest, b.right - b.left);
    // The 2 is the gap wanted between labels: after one that ends at 20, a label at 21 is left out
    // and one at 23 is printed.
    EXPECT_EQ(charts::labels_apart(c.boxes, 2, widest), c.printed);
}

// Only printed labels count as neighbours. In the second row the fourth box starts at 23 and is
// printed, although the third, left out, reaches to 35. Boxes that share their horizontal range
// are still apart when their heights differ enough, as with 0 to 10 and 20 to 30.
INSTANTIATE_TEST_SUITE_P(
    ChartScales, LabelsApart,
    testing::Values(
        labels_case{"ApartAreAllPrinted", {{0, 0, 20, 10}, {30, 0, 50, 10}, {60, 0, 80, 10}}, {true, true, true}},
        // "340/310/260/290": the second and third overlap the first, the fourth is clear of it.
        labels_case{"OneOverAnotherIsLeftOut", {{0, 0, 20, 10}, {5, 3, 25, 13}, {15, 0, 35, 10}, {23, 0, 43, 10}},
                    {true, false, false, true}},
        labels_case{"CloserThanTheGapIsLeftOut", {{0, 0, 20, 10}, {21, 0, 41, 10}}, {true, false}},
        labels_case{"AboveOneAnotherTheyStandApart", {{0, 0, 20, 10}, {5, 20, 25, 30}, {10, 40, 30, 50}}, {true, true, true}},
        // Left out, a label blocks nothing: the third is compared with the first only.
        labels_case{"ALabelLeftOutBlocksNothing", {{0, 0, 20, 10}, {15, 0, 35, 10}, {30, 0, 50, 10}}, {true, false, true}},
        labels_case{"NoneNoLabel", {}, {}}),
    [](const testing::TestParamInfo<labels_case>& info) { return info.param.name; });

}  // namespace
