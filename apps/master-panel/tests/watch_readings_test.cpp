// SPDX-License-Identifier: GPL-3.0-or-later
// The readings a watch keeps: added a round at a time, dropped once older than what is kept.
#include <gtest/gtest.h>

#include "master_panel/watch_readings.hpp"

using master_panel::watch_readings;
using namespace std::chrono_literals;

namespace {

ardfunc::history_entry reading_of_pod(int pod) {
    ardfunc::history_entry e;
    e.event = ardfunc::history_event::pod_sensors;
    e.pod = pod;
    return e;
}

// The pods of the readings kept, oldest first, and the x of each gap.
std::vector<int> pods(const watch_readings& kept) {
    std::vector<int> out;
    for (const ardfunc::history_entry& e : kept.entries()) out.push_back(e.pod);
    return out;
}

}  // namespace

// Rounds at 0, 30, 60 and 61 ms with 60 ms kept: the first round stays while
// exactly 60 ms old, and goes once older; the records are of the readings kept.
TEST(WatchReadings, AReadingExactlyAsOldAsWhatIsKeptStaysAnOlderOneGoes) {
    watch_readings kept(60ms);
    const viewer::unit_ref silent_pod{viewer::unit_ref::pod, 9};
    kept.add_round(0, {reading_of_pod(0), reading_of_pod(1)}, {silent_pod});
    kept.add_round(30, {reading_of_pod(2)}, {});
    kept.add_round(60, {reading_of_pod(3)}, {silent_pod});
    EXPECT_EQ(pods(kept), (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(kept.shown().missing.size(), 2u);
    kept.add_round(61, {reading_of_pod(4)}, {});
    EXPECT_EQ(pods(kept), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(kept.dropped(), 2u);
    ASSERT_EQ(kept.shown().missing.size(), 1u);
    EXPECT_EQ(kept.shown().missing[0].x, 60);
    const auto& records = kept.shown().records;
    ASSERT_EQ(records.size(), 3u);
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].entry().pod, kept.entries()[i].pod);
    EXPECT_EQ(records[0].x, 30);
    kept.clear();
    EXPECT_TRUE(kept.entries().empty());
    EXPECT_TRUE(kept.shown().records.empty());
    EXPECT_EQ(kept.dropped(), 0u);
}

// Each round tells what it let go of, not what the rounds before it did: the
// charts slide by that many points.
TEST(WatchReadings, EachRoundCountsOnlyTheReadingsItDropped) {
    struct round {
        double x;
        std::vector<int> pods;
        std::size_t dropped;
        std::vector<int> kept;
    };
    const round rounds[] = {
        {0, {0, 1}, 0, {0, 1}},       {30, {2}, 0, {0, 1, 2}}, {61, {3}, 2, {2, 3}},
        {62, {4}, 0, {2, 3, 4}},      {91, {5}, 1, {3, 4, 5}}, {200, {6}, 3, {6}},
    };
    watch_readings kept(60ms);
    for (const round& r : rounds) {
        std::vector<ardfunc::history_entry> read;
        for (int pod : r.pods) read.push_back(reading_of_pod(pod));
        kept.add_round(r.x, read, {});
        EXPECT_EQ(kept.dropped(), r.dropped) << "round at " << r.x;
        EXPECT_EQ(pods(kept), r.kept) << "round at " << r.x;
    }
}
