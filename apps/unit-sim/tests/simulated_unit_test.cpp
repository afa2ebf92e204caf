// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "ardfunc/calendar.hpp"
#include "ardfunc/wire_values.hpp"
#include "unit_sim/simulated_records.hpp"
#include "unit_sim/simulated_unit.hpp"

using namespace unit_sim;
using bytes = std::vector<ardfunc::byte>;

namespace {

// Checks the simulated unit in-process by handing it request frames and comparing reply bytes, log
// text and state, and checks the record and live-reading generators directly. unit_with() builds
// each unit with the fixed seed 7, so its history is the same on every run; the fault names given
// to it must parse, as the result is used unchecked. Expected record replies are built from the
// unit's own records by record_reply(), while other replies are written out in bytes.
simulated_unit unit_with(bool master, int records, std::vector<std::string> faults = {}, int delay_ms = 10) {
    unit_options o;
    o.delay_ms = delay_ms;
    o.master = master;
    o.records = records;
    o.seed = 7;
    for (const auto& f : faults) o.faults.push_back(*parse_fault(f));
    return simulated_unit(o);
}

bytes record_reply(const simulated_unit& u, std::size_t k) {
    // 17 is the 16 bytes of a record plus the end marker.
    bytes r = {17};
    for (ardfunc::byte b : u.records()[k]) r.push_back(b);
    r.push_back(250);
    return r;
}

}  // namespace

TEST(SimulatedUnit, SlaveConfigurationAndHistory) {
    auto u = unit_with(false, 3);
    EXPECT_EQ(u.request_length(1), 3u);
    EXPECT_EQ(u.request_length(13), 3u);
    // Code 8 keeps the master's frame length even on a slave unit, unlike codes 1 and 13 above.
    EXPECT_EQ(u.request_length(8), 7u);  // the erase frame stays 7 bytes long

    const response configured = u.handle({1, 2, 4});
    EXPECT_EQ(configured.first, (bytes{2, 55, 250}));
    EXPECT_EQ(configured.log, "config_slave slave_id=2 no_pods=4 -> ack");
    EXPECT_EQ(u.slave_id(), 2);
    EXPECT_EQ(u.no_pods(), 4);

    // A slave's first record is at 4, so 3 records of 16 bytes put the position at 52.
    EXPECT_EQ(u.handle({13, 0, 0}).first, (bytes{3, 52, 0, 250}));
    // Second byte 1 asks for a record, and the third is its number, counted from 0.
    EXPECT_EQ(u.handle({13, 1, 2}).first, record_reply(u, 2));
    EXPECT_EQ(u.handle({8, 0, 0, 0, 0, 0, 0}).first, (bytes{2, 55, 250}));
    // With the history erased, the position is back at the first record.
    EXPECT_EQ(u.handle({13, 0, 0}).first, (bytes{3, 4, 0, 250}));
}

// Erasing a slave's history (command 9) leaves the master's own alone; erasing
// the connected unit's (command 8) empties it.
TEST(SimulatedUnit, OnlyTheConnectedUnitsEraseEmptiesItsHistory) {
    // Both kinds of unit take the two erase commands as 7-byte frames, so each is put through the
    // same steps.
    for (const bool master : {true, false}) {
        SCOPED_TRACE(master ? "master" : "slave");
        auto u = unit_with(master, 3);
        const bytes ack = {2, 55, 250};
        // Must come before command 8, which empties the history and would leave nothing to show
        // that command 9 spared it.
        const response erased_slave = u.handle({9, 2, 0, 0, 0, 0, 0});
        EXPECT_EQ(erased_slave.first, ack);
        EXPECT_EQ(erased_slave.log, "clean_slave_his salve=2 -> ack");
        EXPECT_EQ(u.records().size(), 3u);
        EXPECT_EQ(u.handle({8, 0, 0, 0, 0, 0, 0}).first, ack);
        EXPECT_TRUE(u.records().empty());
    }
}

TEST(SimulatedUnit, MasterCommands) {
    auto u = unit_with(true, 2);
    // The same code 1 takes 3 bytes on a slave, so the length depends on the unit's form as well
    // as the code.
    EXPECT_EQ(u.request_length(1), 7u);
    // A master's records begin at 44: 44 + 2 * 16 = 76.
    EXPECT_EQ(u.handle({13, 0, 0, 0, 0, 0, 0}).first, (bytes{3, 76, 0, 250}));
    const response timed = u.handle({2, 30, 15, 8, 24, 12, 20});
    EXPECT_EQ(timed.log, "set_time sec=30 mins=15 hour=8 day=24 month=12 year=20 -> ack");
    // These replies carry data, some of it moving from read to read, so just the framing is
    // checked here.
    for (int code : {11, 12, 15}) {
        const bytes reply = u.handle({static_cast<ardfunc::byte>(code), 1, 0, 0, 0, 0, 0}).first;
        ASSERT_GE(reply.size(), 2u);
        // The length byte counts everything after itself, the end marker included.
        EXPECT_EQ(reply[0], reply.size() - 1) << int(code);
        EXPECT_EQ(reply.back(), 250) << int(code);
    }
    EXPECT_EQ(u.handle({9, 1, 0, 0, 0, 0, 0}).first, (bytes{2, 55, 250}));
    EXPECT_EQ(u.handle({13, 0, 0, 0, 0, 0, 0}).first, (bytes{3, 76, 0, 250}));  // a slave's erase: its own stays
}

TEST(SimulatedUnit, RecordsCoverEveryTypeAndRepeatWithTheSeed) {
    const auto records = simulated_records(8, 3);
    std::set<int> types;
    // Byte 5 is the record type. Every type above 4 is folded into 99, so the test asks for some
    // unknown type without fixing which.
    for (const auto& r : records) types.insert(r[5] <= 4 ? r[5] : 99);
    EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3, 4, 99}));
    EXPECT_EQ(records, simulated_records(8, 3));
    EXPECT_NE(records, simulated_records(8, 4));
    EXPECT_EQ(simulated_records(0, 3).size(), 0u);
}

TEST(SimulatedUnit, RecordsFollowAPlausibleClockAndSoil) {
    // 4093 is the largest count the command line accepts, so the clock and soil are followed over
    // the longest history.
    const auto records = simulated_records(4093, 5);
    ASSERT_EQ(records.size(), 4093u);
    std::string previous;
    std::map<int, int> last_moisture;  // by pod
    int waterings = 0, rises_after_watering = 0, failures = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const auto& r = records[i];
        const auto when = ardfunc::stamp_as_date({r[0], r[1], r[2], r[3], r[4]});
        ASSERT_TRUE(when.has_value()) << "record " << i;
        const std::string iso = ardfunc::iso_date_time(*when);
        // ISO dates sort as text in time order. The comparison is strict, so two records with one
        // stamp fail, and the empty start value lets the first record pass.
        EXPECT_GT(iso, previous) << "record " << i;
        previous = iso;
        // Keeps each pod's latest moisture. When a watering comes up, this therefore holds the
        // last reading before it.
        if (r[5] == 4) last_moisture[r[6]] = static_cast<int>(ardfunc::int_recalc(r[11], r[12]));
        if (r[5] == 1) {
            ++waterings;
            // The pod's next reading is wetter than the one that called for water.
            for (std::size_t k = i + 1; k < records.size(); ++k) {
                if (records[k][5] == 4 && records[k][6] == r[6]) {
                    rises_after_watering +=
                        ardfunc::int_recalc(records[k][11], records[k][12]) > last_moisture[r[6]] ? 1 : 0;
                    break;
                }
            }
        }
        if (r[5] == 2) ++failures;
    }
    EXPECT_GT(waterings, 50);
    EXPECT_GE(rises_after_watering, waterings - 1);  // the last one may have no reading after it
    EXPECT_GT(failures, 0);
    // Whole-number division: with 100 waterings, fewer than 20 may fail.
    EXPECT_LT(failures, waterings / 5);
}

TEST(SimulatedUnit, Faults) {
    // `first` and `rest` are the bytes before and after a pause; for the other faults `rest` stays
    // empty.
    struct row { const char* fault; bytes request; bytes first; bytes rest; bool hang_up; };
    const row rows[] = {
        {"silent", {1, 0, 1}, {}, {}, false},
        {"zero-length", {1, 0, 1}, {0}, {}, false},
        {"wrong-end", {1, 0, 1}, {2, 55, 251}, {}, false},
        {"short", {1, 0, 1}, {1, 250}, {}, false},
        {"long", {1, 0, 1}, {3, 55, 0, 250}, {}, false},
        {"truncated", {13, 0, 0}, {3, 52}, {}, false},
        {"trailing-garbage", {1, 0, 1}, {2, 55, 250, 0, 85}, {}, false},
        {"pause", {13, 0, 0}, {3, 52}, {0, 250}, false},
        {"wrong-end:1", {13, 0, 0}, {3, 52, 0, 250}, {}, false},  // strikes record 1 only
        {"ack-instead:1", {13, 1, 1}, {2, 55, 250}, {}, false},
        {"ack-instead:1", {13, 1, 0}, {}, {}, false},  // another record: see below
        {"hang-up:2", {13, 1, 2}, {}, {}, true},
        {"hang-up", {1, 0, 1}, {}, {}, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.fault) + " on " + std::to_string(r.request[0]));
        // A new unit for each row, so neither a fault nor a changed state carries over to the
        // next.
        auto u = unit_with(false, 3, {r.fault});
        const response got = u.handle(r.request);
        // A fault tied to record 1 must leave record 0 whole. The expected bytes come from the
        // unit's generated records, so they cannot stand in the table.
        if (r.request == bytes{13, 1, 0}) {
            EXPECT_EQ(got.first, record_reply(u, 0));
            continue;
        }
        EXPECT_EQ(got.first, r.first);
        EXPECT_EQ(got.rest, r.rest);
        EXPECT_EQ(got.hang_up, r.hang_up);
    }
    // The slow fault leaves the bytes alone and passes on the configured delay, so the test needs
    // no waiting.
    EXPECT_EQ(unit_with(false, 1, {"slow"}, 1200).handle({1, 0, 1}).delay_ms, 1200);
    // What follows the colon must be a number, and an unknown mode yields nothing rather than a
    // default.
    EXPECT_FALSE(parse_fault("silent:x"));
    EXPECT_FALSE(parse_fault("sideways"));
}

TEST(SimulatedUnit, LiveReadingsMoveWithTheSimulatedDayAndRepeatWithTheSeed) {
    using std::chrono::minutes;
    using ms = std::chrono::milliseconds;
    const day_change start = live_day_change(3, 0, ms(0));
    EXPECT_EQ(start.light_lux, 0);
    EXPECT_EQ(start.air_temperature_c, 0);
    EXPECT_EQ(start.soil_moisture, 0);
    // Three simulated hours later the soil has dried and the air changed.
    const day_change later = live_day_change(3, 0, minutes(3));
    EXPECT_LT(later.soil_moisture, -15);
    EXPECT_NE(later.air_temperature_c, 0);
    // Equal arguments must give exactly equal results, so no tolerance is used.
    EXPECT_EQ(later.air_temperature_c, live_day_change(3, 0, minutes(3)).air_temperature_c);
    bool seeds_differ = false, units_differ = false;
    // Seed 3 is among these and matches `later` by design. The results are gathered with |=, so
    // one differing seed is enough, and a chance match does no harm.
    for (std::uint32_t seed = 1; seed < 6; ++seed) {
        seeds_differ |= live_day_change(seed, 0, minutes(3)).air_temperature_c != later.air_temperature_c;
        units_differ |= live_day_change(seed, 1, minutes(3)).air_temperature_c !=
                        live_day_change(seed, 0, minutes(3)).air_temperature_c;
    }
    EXPECT_TRUE(seeds_differ);
    EXPECT_TRUE(units_differ);
}

TEST(SimulatedUnit, ItsLogNamesEachSensorReading) {
    // No records are needed: sensor replies do not draw on the history.
    auto u = unit_with(true, 0);
    EXPECT_NE(u.handle({11, 0, 0, 0, 0, 0, 0}).log.find("(Light "), std::string::npos);
    EXPECT_NE(u.handle({12, 2, 0, 0, 0, 0, 0}).log.find("(Soil "), std::string::npos);
    // With the reply silenced there are no bytes to decode, so the log must not claim a reading.
    auto silent = unit_with(true, 0, {"silent"});
    EXPECT_EQ(silent.handle({12, 2, 0, 0, 0, 0, 0}).log.find("(Soil "), std::string::npos);
}
