// SPDX-License-Identifier: GPL-3.0-or-later
// The history on show built from the logs read.
#include "viewer/history_records.hpp"

#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "ardfunc/calendar.hpp"
#include "ardfunc/repeated_records.hpp"

namespace viewer {

using ardfunc::history_entry;
using ardfunc::history_event;

// Milliseconds since the epoch of a local date and time. The time zone is
// asked twice a day of the history instead of once a record (each question
// costs a look at the zone file), and every hour only on a day whose offset
// changes.
class record_builder::local_clock {
public:
    qint64 msecs(const ardfunc::stamp_date_time& when) {
        // Most records are of the day of the record before.
        const int date_key = (when.year * 16 + when.month) * 32 + when.day;
        if (date_key != last_date_key_) {
            last_date_key_ = date_key;
            last_date_ = QDate(when.year, when.month, when.day);
        }
        const QDate date = last_date_;
        const qint64 day = date.toJulianDay() - epoch_day_;
        if (day != last_day_) {
            auto it = day_offsets_.find(day);
            if (it == day_offsets_.end()) {
                const qint64 at_start = offset(date, 0), at_end = offset(date, 23);
                it = day_offsets_.emplace(day, at_start == at_end ? at_start : changing_day).first;
            }
            last_day_ = day;
            last_offset_ = it->second;
        }
        const qint64 utc_offset = last_offset_ != changing_day ? last_offset_ : offset(date, when.hour);
        return ((day * 24 + when.hour) * 60 + when.minute) * 60'000 - utc_offset;
    }

private:
    static constexpr qint64 changing_day = -1;  // no zone is 1 ms off UTC
    static qint64 offset(QDate date, int hour) { return qint64(QDateTime(date, QTime(hour, 0)).offsetFromUtc()) * 1000; }

    const qint64 epoch_day_ = QDate(1970, 1, 1).toJulianDay();
    std::map<qint64, qint64> day_offsets_;
    qint64 last_day_ = std::numeric_limits<qint64>::min(), last_offset_ = 0;
    int last_date_key_ = -1;
    QDate last_date_;
};

record_builder::record_builder() : clock_(std::make_unique<local_clock>()) {}
record_builder::~record_builder() = default;
record_builder::record_builder(record_builder&&) noexcept = default;
record_builder& record_builder::operator=(record_builder&&) noexcept = default;

void record_builder::add(int log, const history_entry& e) {
    double x = 0;
    if (dated) {
        if (const auto when = ardfunc::stamp_as_date(e.stamp)) {
            x = static_cast<double>(clock_->msecs(*when));
        } else {
            dated = false;
        }
    }
    if (auto r = viewer_record::packed(log, e, x)) {
        records.push_back(*r);
        return;
    }
    auto kept = std::make_unique<history_entry>(e);
    records.emplace_back(log, kept.get(), x);
    unpacked.push_back(std::move(kept));
}

void record_builder::keep_first(std::size_t count) {
    if (count >= records.size()) return;
    // The entries of the records let go of are the last ones kept.
    std::size_t elsewhere = 0;
    for (std::size_t i = count; i < records.size(); ++i) {
        if (records[i].points_to_entry()) ++elsewhere;
    }
    records.resize(count);
    unpacked.resize(unpacked.size() - elsewhere);
}

log_order log_order_of(const std::filesystem::path& path) {
    log_order order{-1, 1, path.filename().string(), path};
    // "histoy log DD-MM-YYYY HH-MM..." gives YYYYMMDDHHMM, comparable as a number.
    static constexpr std::string_view prefix = "histoy log ";
    static constexpr std::string_view form = "DD-MM-YYYY HH-MM";
    const std::string& name = order.name;
    if (name.size() < prefix.size() + form.size() || name.compare(0, prefix.size(), prefix) != 0) return order;
    const std::string_view t = std::string_view(name).substr(prefix.size(), form.size());
    for (std::size_t i = 0; i < form.size(); ++i) {
        const bool digit = t[i] >= '0' && t[i] <= '9';
        if (digit != (form[i] != '-' && form[i] != ' ') || (!digit && t[i] != form[i])) return order;
    }
    const auto number = [&](std::size_t at, std::size_t n) {
        long long v = 0;
        for (std::size_t i = 0; i < n; ++i) v = v * 10 + (t[at + i] - '0');
        return v;
    };
    order.dump_time = (((number(6, 4) * 100 + number(3, 2)) * 100 + number(0, 2)) * 100 + number(11, 2)) * 100 + number(14, 2);
    // A later dump of the same minute: "... HH-MM (2).txt", "(3)" ... as the
    // dumps name them when the name is taken.
    std::string_view rest = std::string_view(name).substr(prefix.size() + form.size());
    if (rest.starts_with(" (") && rest.ends_with(").txt")) {
        rest = rest.substr(2, rest.size() - 2 - 5);
        long long copy = 0;
        const bool digits = !rest.empty() && rest.size() <= 9 && rest.front() != '0' &&
                            std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
        for (char c : rest) copy = copy * 10 + (c - '0');
        if (digits) order.copy = copy;
    }
    return order;
}

bool operator<(const log_order& a, const log_order& b) {
    // Dumps first, by time, those of one minute in the order they were
    // written; then the others.
    if ((a.dump_time < 0) != (b.dump_time < 0)) return a.dump_time >= 0;
    if (a.dump_time != b.dump_time) return a.dump_time < b.dump_time;
    if (a.copy != b.copy) return a.copy < b.copy;
    if (a.name != b.name) return a.name < b.name;
    return a.path < b.path;
}

bool log_order_before(const std::filesystem::path& a, const std::filesystem::path& b) {
    return log_order_of(a) < log_order_of(b);
}

namespace {

// Records of a non-date stamp show at their place, unless every stamp is a date.
void place_undated(history_on_show& shown) {
    if (shown.dated) return;
    for (std::size_t i = 0; i < shown.records.size(); ++i) shown.records[i].x = static_cast<double>(i + 1);
}

}  // namespace

namespace {

// What the rule of repeated records found of the logs on show.
struct rule_outcome {
    std::vector<log_repeat> repeats;
    std::vector<merged_repeats> merged;
    std::vector<kept_in_doubt> doubts;
};

// The rule over `lengths.size()` logs in their order, `record_at(log, place)`
// giving each log's records from its first; `leave_out(log, place)` is told
// each record shown in an earlier log.
template <typename RecordAt, typename LeaveOut>
rule_outcome judge_logs(const std::vector<std::size_t>& lengths, RecordAt record_at, LeaveOut leave_out) {
    rule_outcome found;
    found.repeats.resize(lengths.size());
    ardfunc::repeated_records rule;
    for (std::size_t log = 0; log < lengths.size(); ++log) {
        rule.start_log();
        for (std::size_t place = 0; place < lengths[log]; ++place) rule.add(record_at(log, place).entry());
        const ardfunc::log_repeats v = rule.end_log();
        const int shown_log = static_cast<int>(log);
        if (v.earlier_log) {
            const int earlier = static_cast<int>(*v.earlier_log);
            found.repeats[log] = {earlier, v.held};
            for (std::size_t place = 0; place < v.held; ++place) {
                if (v.counts_once(place, record_at(log, place).stamp())) leave_out(log, place);
            }
            if (v.repeated != 0) found.merged.push_back({shown_log, earlier, static_cast<long long>(v.repeated)});
            if (v.kept_alike != 0) {
                found.doubts.push_back({kept_in_doubt::no_real_moment, shown_log, earlier, static_cast<long long>(v.kept_alike)});
            }
        }
        if (v.begins_alike) found.doubts.push_back({kept_in_doubt::begins_alike, shown_log, static_cast<int>(*v.begins_alike), 0});
    }
    return found;
}

}  // namespace

history_on_show history_of(std::vector<ardfunc::loaded_log> logs, const std::vector<bool>& kept,
                           std::vector<record_builder> built, repeats_shown repeated) {
    history_on_show shown;
    shown.repeated = repeated;
    // Logs that are not shown drop out: the others' indices close up.
    std::vector<int> shown_index(logs.size(), -1);
    for (std::size_t l = 0; l < logs.size(); ++l) {
        if (!kept[l]) continue;
        shown_index[l] = static_cast<int>(shown.logs.size());
        shown.logs.push_back(std::move(logs[l]));
    }
    std::size_t count = 0;
    shown.dated = true;
    for (const record_builder& b : built) {
        count += b.records.size();
        shown.dated = shown.dated && b.dated;
    }
    shown.dated = shown.dated && count > 0;

    // Where each log's records are: a builder holds whole logs, in order. A
    // byte a record says whether it goes, as an earlier log's.
    struct records_of_log {
        std::size_t builder = 0, first = 0;
    };
    std::vector<records_of_log> where(shown.logs.size());
    std::vector<std::size_t> lengths(shown.logs.size(), 0);
    std::vector<std::vector<unsigned char>> repeated_here(built.size());
    for (std::size_t b = 0; b < built.size(); ++b) {
        repeated_here[b].assign(built[b].records.size(), 0);
        for (std::size_t i = 0; i < built[b].records.size(); ++i) {
            const auto log = static_cast<std::size_t>(shown_index[static_cast<std::size_t>(built[b].records[i].log())]);
            if (lengths[log]++ == 0) where[log] = {b, i};
        }
    }
    if (repeated == repeats_shown::once) {
        rule_outcome found = judge_logs(
            lengths,
            [&](std::size_t log, std::size_t place) -> const viewer_record& {
                return built[where[log].builder].records[where[log].first + place];
            },
            [&](std::size_t log, std::size_t place) { repeated_here[where[log].builder][where[log].first + place] = 1; });
        shown.repeats = std::move(found.repeats);
        shown.merged = std::move(found.merged);
        shown.doubts = std::move(found.doubts);
    }

    // The records kept, taken over builder by builder.
    records_of_units units;
    const bool in_place = built.size() == 1;  // kept where they are
    if (in_place) {
        shown.records = std::move(built[0].records);
    } else {
        shown.records.reserve(count);
    }
    std::size_t kept_records = 0;
    for (std::size_t b = 0; b < built.size(); ++b) {
        const std::vector<viewer_record>& records = in_place ? shown.records : built[b].records;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (repeated_here[b][i]) continue;
            viewer_record r = records[i];
            r.set_log(shown_index[static_cast<std::size_t>(r.log())]);
            if (const auto unit = r.unit()) units.add(*unit, static_cast<int>(kept_records));
            if (in_place) {
                shown.records[kept_records] = r;
            } else {
                shown.records.push_back(r);
            }
            ++kept_records;
        }
        if (!in_place) std::vector<viewer_record>().swap(built[b].records);
        for (auto& e : built[b].unpacked) shown.unpacked.push_back(std::move(e));
    }
    shown.records.resize(kept_records);
    place_undated(shown);
    find_gaps(shown, units);
    return shown;
}

int largest_log(const history_on_show& shown) {
    std::vector<std::size_t> records(shown.logs.size());
    for (const viewer_record& r : shown.records) ++records[static_cast<std::size_t>(r.log())];
    return static_cast<int>(std::max_element(records.begin(), records.end()) - records.begin());
}

void drop_log(history_on_show& shown, int log) {
    const std::size_t logs = shown.logs.size();
    // Each log's records as it holds them, as indices into the records: its
    // own, and where it left out an earlier log's records, those.
    std::vector<std::vector<std::uint32_t>> own(logs), whole(logs);
    for (std::size_t i = 0; i < shown.records.size(); ++i) own[static_cast<std::size_t>(shown.records[i].log())].push_back(static_cast<std::uint32_t>(i));
    for (std::size_t l = 0; l < logs; ++l) {
        const log_repeat repeat = shown.repeats.empty() ? log_repeat{} : shown.repeats[l];
        if (repeat.earlier_log < 0) {
            whole[l] = std::move(own[l]);
            continue;
        }
        const std::vector<std::uint32_t>& earlier = whole[static_cast<std::size_t>(repeat.earlier_log)];
        std::size_t next_own = 0;
        whole[l].reserve(repeat.held + own[l].size());
        for (std::size_t place = 0; place < repeat.held; ++place) {
            const bool shown_there = ardfunc::stamp_is_real_moment(shown.records[earlier[place]].stamp());
            whole[l].push_back(shown_there ? earlier[place] : own[l][next_own++]);
        }
        whole[l].insert(whole[l].end(), own[l].begin() + static_cast<long>(next_own), own[l].end());
        std::vector<std::uint32_t>().swap(own[l]);
    }
    whole.erase(whole.begin() + log);
    shown.logs.erase(shown.logs.begin() + log);

    // The rule again over the logs that stay, and their records that it keeps.
    std::vector<std::vector<unsigned char>> repeated_here(whole.size());
    std::vector<std::size_t> lengths(whole.size());
    for (std::size_t l = 0; l < whole.size(); ++l) {
        lengths[l] = whole[l].size();
        repeated_here[l].assign(whole[l].size(), 0);
    }
    shown.merged.clear();
    shown.doubts.clear();
    if (shown.repeated == repeats_shown::once) {
        rule_outcome found = judge_logs(
            lengths, [&](std::size_t l, std::size_t place) -> const viewer_record& { return shown.records[whole[l][place]]; },
            [&](std::size_t l, std::size_t place) { repeated_here[l][place] = 1; });
        shown.repeats = std::move(found.repeats);
        shown.merged = std::move(found.merged);
        shown.doubts = std::move(found.doubts);
    }
    std::size_t kept = 0;
    for (const auto& flags : repeated_here) kept += static_cast<std::size_t>(std::count(flags.begin(), flags.end(), 0));
    std::vector<viewer_record> records;
    records.reserve(kept);
    for (std::size_t l = 0; l < whole.size(); ++l) {
        for (std::size_t place = 0; place < whole[l].size(); ++place) {
            if (repeated_here[l][place]) continue;
            viewer_record r = shown.records[whole[l][place]];
            r.set_log(static_cast<int>(l));
            records.push_back(r);
        }
    }
    shown.records = std::move(records);
    // Its records had places and gaps among the others'.
    if (!shown.dated) place_undated(shown);
    shown.missing.clear();
    find_gaps(shown);
}

history_on_show arrange_logs(std::vector<ardfunc::loaded_log> logs, repeats_shown repeated) {
    std::stable_sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) { return log_order_before(a.path, b.path); });
    std::vector<record_builder> built(1);
    std::vector<bool> kept(logs.size());
    for (std::size_t l = 0; l < logs.size(); ++l) {
        kept[l] = logs[l].read_error.empty() || !logs[l].contents.entries.empty();
        for (const history_entry& e : logs[l].contents.entries) built[0].add(static_cast<int>(l), e);
        std::vector<history_entry>().swap(logs[l].contents.entries);
    }
    return history_of(std::move(logs), kept, std::move(built), repeated);
}

}  // namespace viewer
