// SPDX-License-Identifier: GPL-3.0-or-later
// The history on show without a window: records packed small and given back
// whole, the one date form, counts and plurals, the order of logs, gaps in a
// unit's readings.
#include <gtest/gtest.h>

#include <QDateTime>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "viewer/date_text.hpp"
#include "viewer/history_records.hpp"

namespace {

using ardfunc::history_entry;
using ardfunc::history_event;

// Every field, doubles bit for bit (nan and -0.0 included).
::testing::AssertionResult same_entry(const history_entry& got, const history_entry& want) {
    // Comparing with == would call two nans different and -0.0 equal to 0.0, so the doubles are
    // compared as their 64-bit patterns instead.
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    // The fields are listed by hand, so one added to history_entry must be added here too, or its
    // loss in packing would go unnoticed.
    const bool same = got.number == want.number && got.stamp == want.stamp && got.event == want.event &&
                      got.lockout == want.lockout && got.pod == want.pod && got.slave == want.slave &&
                      got.water_ml == want.water_ml && got.light_lux == want.light_lux &&
                      bits(got.air_temperature_c) == bits(want.air_temperature_c) &&
                      bits(got.air_humidity_percent) == bits(want.air_humidity_percent) &&
                      bits(got.soil_temperature_c) == bits(want.soil_temperature_c) &&
                      got.soil_moisture == want.soil_moisture && got.unknown_type == want.unknown_type &&
                      got.unknown_data == want.unknown_data;
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the entry given back differs from the one put in";
}

// The stamp runs day, month, two-digit year, hour, minute, so the default {9, 6, 26, 6, 15} is 9
// June 2026 06:15. The number is 7 whatever the event; a test that needs records told apart by
// number sets its own.
history_entry entry_of(history_event event, std::array<int, 5> stamp = {9, 6, 26, 6, 15}) {
    history_entry e;
    e.number = 7;
    e.stamp = stamp;
    e.event = event;
    return e;
}

// Sets just the fields of a slave reading and leaves the others as history_entry starts them. A
// field that belongs to another event would stop the entry from packing, as the row
// AFieldOfAnotherEvent shows.
history_entry slave_reading(int slave, double air, double humidity, int light = 120) {
    history_entry e = entry_of(history_event::slave_sensors);
    e.slave = slave;
    e.light_lux = light;
    e.air_temperature_c = air;
    e.air_humidity_percent = humidity;
    return e;
}

// The same for a pod reading: the pod's number, its soil temperature and its soil moisture.
history_entry pod_reading(int pod, double soil, int moisture) {
    history_entry e = entry_of(history_event::pod_sensors);
    e.pod = pod;
    e.soil_temperature_c = soil;
    e.soil_moisture = moisture;
    return e;
}

// One entry and whether it is expected to fit the small form. An entry that does not fit must
// still come back unchanged by the other way of keeping it.
struct packing_case {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
    // failure would show the struct as raw bytes.
    friend void PrintTo(const packing_case& c, std::ostream* out) { *out << c.name; }
    history_entry entry;
    bool packs;
};

// Works on its own copy and returns it, so a changed entry can be written inside a table's
// initialiser. The change is a plain function pointer, so the lambdas passed here cannot capture
// anything.
history_entry with(history_entry e, void (*change)(history_entry&)) {
    change(e);
    return e;
}

// The names become parts of test names, so they must be unique and free of spaces. The readings
// that pack cover two forms of a double: 21.57 has two decimals but is not exactly a float, while
// 21.8 cast to float is exactly a float but no longer has two decimals. 21.123 is neither, so it
// is expected not to pack. The integer rows go to the edge of a range or one step past it, as pod
// 256 does.
const packing_case packing_cases[] = {
    {"Lockout", with(entry_of(history_event::lockout), [](history_entry& e) { e.lockout = 255; }), true},
    {"Watering", with(entry_of(history_event::watered), [](history_entry& e) { e.pod = 5, e.water_ml = 65535; }), true},
    {"FailedWatering", with(entry_of(history_event::watering_failed), [](history_entry& e) { e.pod = 2; }), true},
    {"SlaveReadingAsTheLogWritesIt", slave_reading(1, 21.57, 40.25), true},
    {"PodReadingAsTheLogWritesIt", pod_reading(4, -5.25, 700), true},
    {"ReadingAsAUnitSendsIt", slave_reading(0, static_cast<float>(21.8), static_cast<float>(49.9)), true},
    {"NoNumberAndMinusZero", pod_reading(0, -0.0, 0), true},
    {"NoNumberReading", slave_reading(0, std::nan(""), -std::numeric_limits<double>::infinity()), true},
    {"UnknownWithItsData", with(entry_of(history_event::unknown), [](history_entry& e) {
         // 255 is the largest value a byte holds, tried both as the type and as the last of the
         // ten data values.
         e.unknown_type = 255, e.unknown_data = std::array<int, 10>{0, 1, 2, 3, 4, 5, 6, 7, 8, 255};
     }), true},
    {"UnknownOfAnOlderLog", entry_of(history_event::unknown), true},
    {"UnknownOfAKnownType", with(entry_of(history_event::unknown), [](history_entry& e) {
         // Here the data is set, to ten zeros, while the row before leaves type and data as
         // entry_of gives them. The two entries must come back as different as they went in.
         e.unknown_type = 3, e.unknown_data = std::array<int, 10>{};
     }), true},
    // Values no unit sends, which a log's text may still hold: kept whole elsewhere.
    {"AFloatOfNeitherForm", slave_reading(0, 21.123, 40), false},
    {"AHugeFloat", pod_reading(0, 1e20, 1), false},
    {"ANumberBeyondInt", with(entry_of(history_event::lockout), [](history_entry& e) { e.number = 3'000'000'000; }), false},
    {"APodBeyondAByte", with(entry_of(history_event::watered), [](history_entry& e) { e.pod = 256; }), false},
    {"WaterBeyondAWord", with(entry_of(history_event::watered), [](history_entry& e) { e.water_ml = 70000; }), false},
    {"AStampBeyondAByte", entry_of(history_event::lockout, {1, 2, 3, 4, 300}), false},
    {"UnknownDataBeyondAByte", with(entry_of(history_event::unknown), [](history_entry& e) {
         // The one value given is 256 and the other nine are zero, so a single value beyond a byte
         // must be enough to refuse packing.
         e.unknown_type = 9, e.unknown_data = std::array<int, 10>{256};
     }), false},
    {"AFieldOfAnotherEvent", with(entry_of(history_event::watered), [](history_entry& e) { e.slave = 1; }), false},
};

// Carries no state of its own; it exists to tie the table's cases to the test below.
class PackedRecord : public testing::TestWithParam<packing_case> {};

// Each case goes down both roads: packed directly, which may be refused, and through
// record_builder, which must take every entry and choose how to keep it.
TEST_P(PackedRecord, GivesItsEntryBackWhetherPackedOrKeptWhole) {
    const packing_case& c = GetParam();
    // 3 is the log's index and 42 the place on the x axis. Both are stored beside the entry and
    // must come back apart from it.
    const auto packed = viewer::viewer_record::packed(3, c.entry, 42);
    // An EXPECT and not an ASSERT, so that a wrong answer about packing still lets the builder's
    // half of the test run.
    EXPECT_EQ(packed.has_value(), c.packs);
    if (packed) {
        EXPECT_TRUE(same_entry(packed->entry(), c.entry));
        EXPECT_EQ(packed->log(), 3);
        EXPECT_EQ(packed->x, 42);
        EXPECT_EQ(packed->event(), c.entry.event);
        // The record works out its unit from what it packed, and that must agree with unit_of on
        // the full entry.
        EXPECT_EQ(packed->unit(), viewer::unit_of(c.entry));
        EXPECT_EQ(packed->stamp(), c.entry.stamp);
    }
    // However it is kept, the history gives back what was read.
    viewer::record_builder built;
    built.add(1, c.entry);
    // An ASSERT, as the lines below index the first record and would read past the end of an empty
    // vector.
    ASSERT_EQ(built.records.size(), 1u);
    EXPECT_TRUE(same_entry(built.records[0].entry(), c.entry));
    EXPECT_EQ(built.records[0].log(), 1);
    // An entry that packs leaves nothing behind in unpacked. One that does not is kept there
    // whole, and its record points to it, so the flag and the size of unpacked must agree.
    EXPECT_EQ(built.records[0].points_to_entry(), !c.packs);
    EXPECT_EQ(built.unpacked.size(), c.packs ? 0u : 1u);
}

// The generator names each test after its case, so a failure reads as, for example,
// WaterBeyondAWord and not as an index.
INSTANTIATE_TEST_SUITE_P(HistoryRecords, PackedRecord, testing::ValuesIn(packing_cases),
                         [](const testing::TestParamInfo<packing_case>& info) { return info.param.name; });

// This constructor takes a pointer and does not pack, so the caller's entry must outlive the
// record. The 1e20 would not have packed, which shows that the value is read through the pointer.
TEST(HistoryRecords, ARecordPointingToAnEntryItsCallerKeepsGivesThatEntry) {
    const history_entry reading = slave_reading(2, 1e20, 3);
    const viewer::viewer_record r(0, &reading, 5);
    EXPECT_TRUE(r.points_to_entry());
    EXPECT_TRUE(same_entry(r.entry(), reading));
    EXPECT_EQ(r.unit(), (viewer::unit_ref{viewer::unit_ref::slave, 2}));
}

// Three records go in: one packed, one kept whole for its 1e20, and one of a second pod. Keeping
// the first must drop the kept entry along with its record, and the history built from what is
// left must show that one record.
TEST(HistoryRecords, RecordsLetGoOfAreForgottenWithTheirEntriesAndUnits) {
    viewer::record_builder built;
    built.add(0, pod_reading(1, 10, 1));
    built.add(1, pod_reading(1, 1e20, 1));  // kept whole
    built.add(1, pod_reading(2, 10, 1));
    // The argument is how many records stay, counted from the front. The survivor is a packed one,
    // so unpacked must end up empty.
    built.keep_first(1);
    ASSERT_EQ(built.records.size(), 1u);
    EXPECT_TRUE(built.unpacked.empty());
    std::vector<viewer::record_builder> builders;
    // The builder is moved into the vector and is not used afterwards; its records are then handed
    // on to history_of.
    builders.push_back(std::move(built));
    const viewer::history_on_show shown =
        viewer::history_of({ardfunc::loaded_log{"a.txt", {}, {}}, ardfunc::loaded_log{"b.txt", {}, {}}}, {true, true}, std::move(builders));
    ASSERT_EQ(shown.records.size(), 1u);
    EXPECT_EQ(shown.records[0].log(), 0);
}

struct date_case {
    viewer::date_form form;
    const char* text;
};

// The same moment is given twice, as calendar parts and as a chart's x, and both must give the
// same text in each form they share.
TEST(DateText, OneFormZeroPaddedWithPartsLeftOut) {
    // The parts run year, month, day, hour, minute, the reverse of the day-first order of an
    // entry's stamp.
    const ardfunc::stamp_date_time when{2026, 6, 9, 6, 5};
    // The charts' x of the same moment, with seconds.
    const double x = static_cast<double>(QDateTime(QDate(2026, 6, 9), QTime(6, 5, 7)).toMSecsSinceEpoch());
    // Day, hour and minute are all below ten, so a missing zero in any of them would show.
    const date_case cases[] = {
        {viewer::date_form::full, "09 Jun 2026 06:05"},
        {viewer::date_form::without_year, "09 Jun 06:05"},
        {viewer::date_form::without_year_with_seconds, "09 Jun 06:05:07"},
        {viewer::date_form::day, "09 Jun 2026"},
        {viewer::date_form::day_without_year, "09 Jun"},
        {viewer::date_form::time, "06:05"},
        {viewer::date_form::time_with_seconds, "06:05:07"},
    };
    for (const date_case& c : cases) {
        EXPECT_EQ(viewer::date_text(x, c.form).toStdString(), c.text);
        // A stamp_date_time holds no seconds, so the two forms that write them can be checked from
        // x alone.
        if (c.form != viewer::date_form::without_year_with_seconds && c.form != viewer::date_form::time_with_seconds) {
            EXPECT_EQ(viewer::date_text(when, c.form).toStdString(), c.text);
        }
    }
    // With no form given the full one is used. Two-digit parts must pass through without extra
    // padding.
    EXPECT_EQ(viewer::date_text(ardfunc::stamp_date_time{2027, 12, 31, 23, 59}).toStdString(), "31 Dec 2027 23:59");
}

// The year 26 becomes 2026 when the stamp is a real date. 31 February is none, so its numbers are
// shown nearly bare: the year stays 26 and just the minute is padded, giving 31-2-26 4:07.
TEST(HistoryRecords, AStampThatIsNoDateIsShownAsTheLogWroteIt) {
    EXPECT_EQ(viewer::stamp_text(entry_of(history_event::lockout, {9, 6, 26, 6, 5})).toStdString(), "09 Jun 2026 06:05");
    EXPECT_EQ(viewer::stamp_text(entry_of(history_event::lockout, {31, 2, 26, 4, 7})).toStdString(), "31-2-26 4:07");
}

// The singular goes with 1 and the plural with 0 and the rest. 999 and 2555 stand on either side
// of the first comma, and -1234 shows that the sign is not counted as a digit of a group.
TEST(HistoryRecords, CountsAreGroupedByThousandsAndNamedInTheirNumber) {
    const struct {
        long long n;
        const char* text;
    } cases[] = {{0, "0 lockouts"}, {1, "1 lockout"}, {2, "2 lockouts"}, {999, "999 lockouts"},
                 {2555, "2,555 lockouts"}, {654080, "654,080 lockouts"}, {1234567, "1,234,567 lockouts"}, {-1234, "-1,234 lockouts"}};
    for (const auto& c : cases) EXPECT_EQ(viewer::count_text(c.n, "lockout", "lockouts").toStdString(), c.text);
}

// The names hold day-month-year, so sorting them as text would put 01-01-2026 before 31-12-2025.
// Within one minute the number in brackets counts as a number, so (10) comes after (3). A name
// without a full time, such as histoy log x.txt, takes its place by name among the other logs.
TEST(HistoryRecords, DumpsFollowOneAnotherByTheTimeInTheirNamesThenOtherLogsByName) {
    std::vector<std::filesystem::path> names = {
        "z.txt", "histoy log 02-01-2026 00-00.txt", "a/histoy log 01-01-2026 00-00 (2).txt", "histoy log x.txt",
        "b/histoy log 31-12-2025 23-59.txt", "a.txt", "histoy log 01-01-2026 00-00.txt", "histoy log 01-02-2025 00-00.txt",
        "histoy log 01-01-2026 00-00 (10).txt", "histoy log 01-01-2026 00-00 (3).txt", "histoy log 01-01-2026 00-00 (x).txt"};
    // std::sort needs log_order_before to be a strict weak ordering: it must answer false for a
    // name against itself, or the sort is undefined.
    std::sort(names.begin(), names.end(), viewer::log_order_before);
    EXPECT_EQ(names, (std::vector<std::filesystem::path>{
                         "histoy log 01-02-2025 00-00.txt", "b/histoy log 31-12-2025 23-59.txt",
                         // Dumps of one minute as they were written, whatever their folders.
                         "histoy log 01-01-2026 00-00 (x).txt", "histoy log 01-01-2026 00-00.txt",
                         "a/histoy log 01-01-2026 00-00 (2).txt", "histoy log 01-01-2026 00-00 (3).txt",
                         "histoy log 01-01-2026 00-00 (10).txt",
                         "histoy log 02-01-2026 00-00.txt", "a.txt",
                         "histoy log x.txt", "z.txt"}));
}

// ---- Two dumps of one unit ----

// A log of the lockouts `values`, numbered from 1, a minute apart from `minute` on.
ardfunc::loaded_log lockouts(const char* name, const std::vector<int>& values, int minute = 0) {
    ardfunc::loaded_log log;
    log.path = name;
    // The minute goes up by one for each value, so minute plus the count of values must stay
    // within 60 for the stamps to be real moments.
    for (std::size_t i = 0; i < values.size(); ++i) {
        history_entry e = entry_of(history_event::lockout, {9, 6, 26, 6, minute + static_cast<int>(i)});
        e.number = static_cast<long long>(i) + 1;
        e.lockout = values[i];
        log.contents.entries.push_back(e);
    }
    return log;
}

// The logs hold 4, 6 and 2 records. Four of the second dump's are the first's, at the same places,
// so 12 - 4 = 8 remain. Each repeat stays with the earlier dump, and the later one shows just what
// it adds, lockouts 5 and 6.
TEST(HistoryRecords, ARecordTwoDumpsHoldAtTheSamePlaceIsShownOnce) {
    // The second dump repeats the first's three records and goes on; two
    // records alike inside one log (the same minute and value) stay two.
    ardfunc::loaded_log first = lockouts("histoy log 09-06-2026 06-10.txt", {1, 2, 3});
    // The copy keeps the third record's minute and lockout; the next line gives it its own number,
    // 4. It has to survive as a record of its own although it looks like its neighbour.
    first.contents.entries.push_back(first.contents.entries.back());
    first.contents.entries.back().number = 4;
    ardfunc::loaded_log second = lockouts("histoy log 09-06-2026 07-00.txt", {1, 2, 3, 3, 5, 6});
    // lockouts() stamped this record a minute later than the first dump's fourth. Copying it
    // across makes the two the same in every field, as a true repeat is.
    second.contents.entries[3] = first.contents.entries[3];
    // Another unit's log of other records at the same places.
    const ardfunc::loaded_log other = lockouts("histoy log 09-06-2026 07-01.txt", {7, 8}, 30);
    // The logs are handed over out of order on purpose. The log indices below follow the sorted
    // order: first is 0, second is 1, other is 2.
    const viewer::history_on_show shown = viewer::arrange_logs({second, other, first});

    std::vector<std::pair<int, int>> records;  // log, lockout
    for (const auto& r : shown.records) records.emplace_back(r.log(), r.entry().lockout);
    EXPECT_EQ(records, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 3}, {0, 3}, {1, 5}, {1, 6}, {2, 7}, {2, 8}}));
    // Read as log 1 repeating 4 records of log 0.
    EXPECT_EQ(shown.merged, (std::vector<viewer::merged_repeats>{{1, 0, 4}}));
    const QString summary = viewer::summary_text(shown);
    EXPECT_TRUE(summary.startsWith("8 records in 3 logs")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("\n4 repeated records shown once: histoy log 09-06-2026 07-00.txt repeats 4 records of "
                                 "histoy log 09-06-2026 06-10.txt"))
        << summary.toStdString();
}

// Records are merged when the later log holds the earlier one whole and the stamps are real
// moments. Here each pair fails one of the two conditions, so all 3 + 3 + 1 + 2 = 9 records stay
// and both pairs are listed as doubts.
TEST(HistoryRecords, RecordsAlikeByChanceOrWithoutARealMomentAreKeptAndSaidSo) {
    // Two units whose first records are alike by chance; a unit whose clock
    // was never set, erased between its dumps.
    const auto unset = [](const char* name, const std::vector<int>& values) {
        ardfunc::loaded_log log = lockouts(name, values);
        // Day 0 of month 0 is no date. Two units with unset clocks could write such records alike,
        // so a match between them proves nothing.
        for (history_entry& e : log.contents.entries) e.stamp = {0, 0, 0, 0, 0};
        return log;
    };
    const ardfunc::loaded_log a = lockouts("histoy log 09-06-2026 06-10.txt", {1, 2, 3});
    ardfunc::loaded_log b = lockouts("histoy log 09-06-2026 06-20.txt", {1, 7, 8});
    const ardfunc::loaded_log u1 = unset("histoy log 10-06-2026 06-00.txt", {4});
    const ardfunc::loaded_log u2 = unset("histoy log 11-06-2026 06-00.txt", {4, 5});
    const viewer::history_on_show shown = viewer::arrange_logs({a, b, u1, u2});
    EXPECT_EQ(shown.records.size(), 9u);
    EXPECT_TRUE(shown.merged.empty());
    // Each doubt gives its kind, the later log, the earlier log and a count of records alike
    // without a real moment. That count is 0 for the pair that merely begins alike and 1 for the
    // unset pair.
    EXPECT_EQ(shown.doubts, (std::vector<viewer::kept_in_doubt>{{viewer::kept_in_doubt::begins_alike, 1, 0, 0},
                                                                {viewer::kept_in_doubt::no_real_moment, 3, 2, 1}}));
    const QString summary = viewer::summary_text(shown);
    EXPECT_TRUE(summary.contains("\nKept in each log, as they may be two units' records: histoy log 09-06-2026 06-20.txt "
                                 "begins as histoy log 09-06-2026 06-10.txt does but does not hold it whole; "
                                 "histoy log 11-06-2026 06-00.txt holds histoy log 10-06-2026 06-00.txt with 1 record "
                                 "alike at their places, whose stamps are no real moment"))
        << summary.toStdString();

    // Every log's records as they stand, a later dump's too.
    const ardfunc::loaded_log later = lockouts("histoy log 09-06-2026 07-00.txt", {1, 2, 3, 4});
    // later holds a's three records and one more: shown once that makes 4, and shown in every log
    // 3 + 4 = 7, with nothing reported as merged.
    const viewer::history_on_show once = viewer::arrange_logs({a, later});
    const viewer::history_on_show every = viewer::arrange_logs({a, later}, viewer::repeats_shown::in_every_log);
    EXPECT_EQ(once.records.size(), 4u);
    EXPECT_EQ(every.records.size(), 7u);
    EXPECT_TRUE(every.merged.empty());
    EXPECT_TRUE(viewer::summary_text(every).endsWith("\nEvery log's records counted as they stand in it, those two dumps share in both"));
}

// The same rule at a size of tens of thousands of records, with a third log whose numbers and
// stamps match the first's and whose lockouts alone differ.
TEST(HistoryRecords, ALargeLaterDumpRepeatsTheRecordsOfTheEarlierOneItHoldsWhole) {
    const auto record = [](long long number, int value) {
        history_entry e = entry_of(history_event::lockout);
        const auto n = static_cast<int>(number);
        // Turns a number into a real and distinct moment: days stop at 28 so that they exist in
        // every month, and 336 is 28 days times 12 months. Number 20000 gives day 9, month 7, year
        // 59, 08:20. Stamps would begin to repeat at 33600 numbers, above the 30000 used here.
        e.stamp = {1 + n % 28, 1 + n / 28 % 12, n / 336 % 100, n % 24, n % 60};
        e.number = number;
        e.lockout = value;
        return e;
    };
    ardfunc::loaded_log a, b, c;
    a.path = "histoy log 01-01-2026 00-00.txt";
    b.path = "histoy log 02-01-2026 00-00.txt";
    c.path = "histoy log 03-01-2026 00-00.txt";
    for (long long n = 1; n <= 20'000; ++n) a.contents.entries.push_back(record(n, 1));
    // b holds a whole and goes on; c is another unit's, its numbers a's, its contents another's.
    b.contents.entries = a.contents.entries;
    for (long long n = 20'001; n <= 30'000; ++n) b.contents.entries.push_back(record(n, 1));
    for (long long n = 1; n <= 20'000; ++n) c.contents.entries.push_back(record(n, 2));
    const viewer::history_on_show shown = viewer::arrange_logs({c, b, a});
    // 20000 from a, the 10000 that b adds, and all 20000 of c, whose lockout of 2 keeps it from
    // being taken for a repeat.
    EXPECT_EQ(shown.records.size(), 50'000u);
    EXPECT_EQ(shown.merged, (std::vector<viewer::merged_repeats>{{1, 0, 20'000}}));
}

// ---- A log dropped for want of memory ----

// The lockouts of each log on show, in order: log, lockout.
std::vector<std::pair<int, int>> lockouts_on_show(const viewer::history_on_show& shown) {
    std::vector<std::pair<int, int>> records;
    for (const auto& r : shown.records) records.emplace_back(r.log(), r.entry().lockout);
    return records;
}

// A later dump's repeats are not shown, so dropping the dump that showed them must bring them back
// in the next one that holds them. Indices of the logs after the dropped one go down by one, in
// the records and in merged alike.
TEST(HistoryRecords, ALogDroppedLeavesEveryOtherLogsRecordsWhole) {
    // A unit's three dumps, each holding the one before whole, its first
    // record's clock not yet set; and another unit's log.
    const auto dump = [](const char* name, const std::vector<int>& values) {
        ardfunc::loaded_log log = lockouts(name, values);
        // The unset first record is no proof of a repeat, so each dump goes on showing its own
        // copy while the records after it are merged. That is why lockout 1 appears under all
        // three dumps.
        log.contents.entries[0].stamp = {0, 0, 0, 0, 0};
        return log;
    };
    const ardfunc::loaded_log first = dump("histoy log 09-06-2026 06-00.txt", {1, 2, 3});
    const ardfunc::loaded_log second = dump("histoy log 09-06-2026 07-00.txt", {1, 2, 3, 4, 5});
    const ardfunc::loaded_log third = dump("histoy log 09-06-2026 08-00.txt", {1, 2, 3, 4, 5, 6});
    const ardfunc::loaded_log other = lockouts("histoy log 09-06-2026 09-00.txt", {9}, 40);
    const viewer::history_on_show all = viewer::arrange_logs({first, second, third, other});
    // The starting point for each row. The second dump repeats 2 of the first's records and the
    // third 4 of the second's; if this were wrong, the rows below would mean nothing.
    ASSERT_EQ(lockouts_on_show(all), (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 4}, {1, 5}, {2, 1}, {2, 6}, {3, 9}}));
    ASSERT_EQ(all.merged, (std::vector<viewer::merged_repeats>{{1, 0, 2}, {2, 1, 4}}));

    // dropped is an index among the four sorted logs; records and merged use the indices that hold
    // after the drop.
    struct row {
        const char* what;
        int dropped;
        std::vector<std::pair<int, int>> records;
        std::vector<viewer::merged_repeats> merged;
    };
    // In the first row the second dump becomes log 0 and shows 1 to 5 again, and the third, now
    // log 1, repeats 4 of them. In the second row the third dump is measured against the first,
    // repeats 2 records and shows 4 and 5 itself.
    const row rows[] = {
        {"the first: the second holds its records again",
         0,
         {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 1}, {1, 6}, {2, 9}},
         {{1, 0, 4}}},
        {"the second: the third holds the first whole and its own records again",
         1,
         {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 4}, {1, 5}, {1, 6}, {2, 9}},
         {{1, 0, 2}}},
        {"the last of the unit's", 2, {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 4}, {1, 5}, {2, 9}}, {{1, 0, 2}}},
        {"another unit's", 3, {{0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 4}, {1, 5}, {2, 1}, {2, 6}}, {{1, 0, 2}, {2, 1, 4}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // drop_log changes the history in place, so each row starts from a fresh one.
        viewer::history_on_show shown = viewer::arrange_logs({first, second, third, other});
        viewer::drop_log(shown, r.dropped);
        EXPECT_EQ(shown.logs.size(), 3u);
        EXPECT_EQ(lockouts_on_show(shown), r.records);
        EXPECT_EQ(shown.merged, r.merged);
    }
}

// ---- Gaps ----

// Readings of one unit at minutes of 12 March 2026 (minutes past 24 * 60 run into the next days).
struct unit_readings {
    viewer::unit_ref unit;
    std::vector<int> minutes;
};

history_entry reading_at(viewer::unit_ref unit, int minute) {
    // Minute 2000 gives day 13 and 560 minutes into it, so 09:20. The day is not carried into
    // April, so minutes must stay below 20 days, or 28800.
    const int day = 12 + minute / (24 * 60), of_day = minute % (24 * 60);
    const std::array<int, 5> stamp = {day, 3, 26, of_day / 60, of_day % 60};
    // The values read are fixed, as the gaps depend on the times alone.
    history_entry e = unit.kind == viewer::unit_ref::slave ? slave_reading(unit.number, 20, 50) : pod_reading(unit.number, 15, 500);
    e.stamp = stamp;
    return e;
}

// The end is left out: every(5, 0, 250) stops at 245, which is why the cases below name 245 as the
// last reading before the gap. The step must be above zero or the loop would not end.
std::vector<int> every(int step, int from, int to) {
    std::vector<int> minutes;
    for (int m = from; m < to; m += step) minutes.push_back(m);
    return minutes;
}

// Appends without sorting, so a list joined from overlapping ranges puts readings into the log out
// of time order.
std::vector<int> joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct gap_case {
    const char* name;
    friend void PrintTo(const gap_case& c, std::ostream* out) { *out << c.name; }
    std::vector<unit_readings> readings;  // each unit's in a log of its own, in this order
    // Each gap: its unit and the minutes of the readings either side.
    std::vector<std::tuple<viewer::unit_ref, int, int>> gaps;
};

constexpr viewer::unit_ref slave_2{viewer::unit_ref::slave, 2};
constexpr viewer::unit_ref pod_0{viewer::unit_ref::pod, 0};

// The rows fix both limits. With readings every 5 minutes a stop of 45 or 50 minutes is no gap and
// one of 55 is, so it takes more than ten times the usual spacing. Seven spacings are too few to
// judge by and eight are enough.
const gap_case gap_cases[] = {
    {"AStopOfHoursInReadingsEveryFiveMinutes", {{slave_2, joined(every(5, 0, 250), every(5, 560, 1440))}}, {{slave_2, 245, 560}}},
    {"NoStopInUnevenReadings", {{slave_2, [] {
                                     // The step is 3 + t % 7, which from 0 gives spacings of 3, 6
                                     // and 5 over and over. None comes near ten times another, so
                                     // uneven readings alone must not make a gap.
                                     std::vector<int> m;
                                     for (int t = 0; t < 1440; t += 3 + (t % 7)) m.push_back(t);
                                     return m;
                                 }()}},
     {}},
    {"NineTimesTheSpacingIsNoGap", {{slave_2, joined(every(5, 0, 100), every(5, 140, 300))}}, {}},
    {"ElevenTimesTheSpacingIsOne", {{slave_2, joined(every(5, 0, 100), every(5, 150, 300))}}, {{slave_2, 95, 150}}},
    {"TenTimesTheSpacingIsNoGap", {{slave_2, joined(every(5, 0, 100), every(5, 145, 300))}}, {}},
    {"TooFewReadingsToJudge", {{slave_2, {0, 5, 10, 15, 20, 25, 30, 500}}}, {}},
    {"EightSpacingsAreEnoughToJudge", {{slave_2, {0, 5, 10, 15, 20, 25, 30, 35, 500}}}, {{slave_2, 35, 500}}},
    // Several readings in one minute leave the usual spacing as it is.
    {"ReadingsOfTheSameMinute", {{slave_2, joined(joined(every(5, 0, 100), every(5, 0, 100)), every(5, 200, 300))}},
     {{slave_2, 95, 200}}},
    // Even where most spacings would be none.
    {"ThreeReadingsEachMinute",
     {{slave_2, joined(joined(joined(every(5, 0, 100), every(5, 0, 100)), every(5, 0, 100)), every(5, 200, 300))}},
     {{slave_2, 95, 200}}},
    {"EachUnitByItsOwnSpacing", {{slave_2, every(5, 0, 1440)}, {pod_0, joined(every(30, 0, 600), every(30, 1200, 2000))}},
     {{pod_0, 570, 1200}}},
    // The second day's log opened before the first's.
    {"LogsOutOfTimeOrder", {{slave_2, every(5, 1440, 2880)}, {slave_2, every(5, 0, 1000)}}, {{slave_2, 995, 1440}}},
};

class Gaps : public testing::TestWithParam<gap_case> {};

// Spacings of zero must not enter the median. Three readings in each minute give 40 zero spacings
// out of 79, so the median would be 0 and every ordinary step of 5 minutes would look like a gap.
TEST_P(Gaps, AreWhereAUnitsReadingsStopForFarLongerThanTheirMedianSpacing) {
    const gap_case& c = GetParam();
    std::vector<ardfunc::loaded_log> logs;
    for (const unit_readings& u : c.readings) {
        ardfunc::loaded_log log;
        // These names hold no time, so the logs are sorted by name. A single digit keeps them in
        // the order of the case, which holds for up to ten logs.
        log.path = "log " + std::to_string(logs.size()) + ".txt";
        for (int minute : u.minutes) log.contents.entries.push_back(reading_at(u.unit, minute));
        logs.push_back(std::move(log));
    }
    const viewer::history_on_show shown = viewer::arrange_logs(std::move(logs));
    ASSERT_TRUE(shown.dated);
    std::vector<std::tuple<viewer::unit_ref, int, int>> gaps;
    // Undoes reading_at: a stamp of day 13 at 09:20 gives 1440 + 560 = 2000. The argument is an
    // index into the records on show, which is how a gap names the readings on either side of it.
    const auto minute_of = [&](int record) {
        const auto s = shown.records[static_cast<std::size_t>(record)].stamp();
        return (s[0] - 12) * 24 * 60 + s[3] * 60 + s[4];
    };
    for (const viewer::reading_gap& g : shown.gaps) gaps.emplace_back(g.unit, minute_of(g.before), minute_of(g.after));
    EXPECT_EQ(gaps, c.gaps);
    // The charts break the unit's lines in the middle of each gap.
    ASSERT_EQ(shown.missing.size(), shown.gaps.size());
    for (std::size_t i = 0; i < shown.gaps.size(); ++i) {
        const double from = shown.records[static_cast<std::size_t>(shown.gaps[i].before)].x;
        const double to = shown.records[static_cast<std::size_t>(shown.gaps[i].after)].x;
        EXPECT_EQ(shown.missing[i].x, (from + to) / 2);
        EXPECT_EQ(shown.missing[i].unit, shown.gaps[i].unit);
    }
}

INSTANTIATE_TEST_SUITE_P(HistoryRecords, Gaps, testing::ValuesIn(gap_cases),
                         [](const testing::TestParamInfo<gap_case>& info) { return info.param.name; });

TEST(HistoryRecords, TheSummaryNamesAFewGapsAndCountsTheRest) {
    ardfunc::loaded_log log;
    log.path = "a.txt";
    for (int minute = 0; minute < 6 * 24 * 60; minute += 5) {
        // A stop of three hours every day from 04:10 on.
        if (minute % (24 * 60) > 250 && minute % (24 * 60) < 430) continue;
        log.contents.entries.push_back(reading_at(slave_2, minute));
    }
    const viewer::history_on_show shown = viewer::arrange_logs({log});
    ASSERT_EQ(shown.gaps.size(), 6u);
    // Four gaps are written out and the other two counted. The unit with number 2 is named Slave
    // 3, as the text counts units from one.
    const QString summary = viewer::summary_text(shown);
    EXPECT_TRUE(summary.endsWith("\nSlave 3: no records from 12 Mar 2026 04:10 to 12 Mar 2026 07:10 · "
                                 "Slave 3: no records from 13 Mar 2026 04:10 to 13 Mar 2026 07:10 · "
                                 "Slave 3: no records from 14 Mar 2026 04:10 to 14 Mar 2026 07:10 · "
                                 "Slave 3: no records from 15 Mar 2026 04:10 to 15 Mar 2026 07:10 · and 2 more gaps"))
        << summary.toStdString();
}

// The readings stop from minute 95 to 500, which would be a gap by the rule above. One record of
// 31 February makes the whole history undated, and then no gap is reported.
TEST(HistoryRecords, RecordsOfStampsThatAreNoDateHaveNoGaps) {
    ardfunc::loaded_log log;
    log.path = "a.txt";
    for (int minute : joined(every(5, 0, 100), every(5, 500, 600))) log.contents.entries.push_back(reading_at(slave_2, minute));
    log.contents.entries.push_back(entry_of(history_event::lockout, {31, 2, 26, 0, 0}));
    const viewer::history_on_show shown = viewer::arrange_logs({log});
    EXPECT_FALSE(shown.dated);
    EXPECT_TRUE(shown.gaps.empty());
    EXPECT_TRUE(shown.missing.empty());
    // Without dates x is the record's place counted from 1, so the last of the 20 + 20 + 1 records
    // stands at 41.
    EXPECT_EQ(shown.records.back().x, static_cast<double>(shown.records.size()));
}

}  // namespace
