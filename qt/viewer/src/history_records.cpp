// SPDX-License-Identifier: GPL-3.0-or-later
// The history on show built from the logs read.
#include "viewer/history_records.hpp"

#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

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
    log_order order{-1, path.filename().string(), path};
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
    return order;
}

bool operator<(const log_order& a, const log_order& b) {
    // Dumps first, by time; then the others.
    if ((a.dump_time < 0) != (b.dump_time < 0)) return a.dump_time >= 0;
    if (a.dump_time != b.dump_time) return a.dump_time < b.dump_time;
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

// Each repeats' rule's share of the records: those of some stamps and
// numbers. A record and its repeat have the same, and so the same share.
std::size_t share_of(const viewer_record& r, std::size_t shares) {
    const std::array<int, 5> stamp = r.stamp();
    std::uint64_t key = static_cast<std::uint64_t>(r.number());
    for (int t : stamp) key = key * 1'000'003 + static_cast<std::uint64_t>(t);
    key ^= key >> 29;
    key *= 0xbf58476d1ce4e5b9ULL;
    key ^= key >> 32;
    return static_cast<std::size_t>(key % shares);
}

}  // namespace

history_on_show history_of(std::vector<ardfunc::loaded_log> logs, const std::vector<bool>& kept,
                           std::vector<record_builder> built) {
    history_on_show shown;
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

    // The repeats: each share's rule sees every log start, and its own
    // records in the logs' order. A byte a record says whether it goes.
    std::vector<std::vector<unsigned char>> repeated(built.size());
    std::vector<std::size_t> first_of(built.size() + 1, 0);  // of each builder's records, counted across them
    for (std::size_t b = 0; b < built.size(); ++b) {
        repeated[b].assign(built[b].records.size(), 0);
        first_of[b + 1] = first_of[b] + built[b].records.size();
    }
    const std::size_t shares =
        std::clamp<std::size_t>(count / 50'000, 1, std::min<std::size_t>(8, std::max(1u, std::thread::hardware_concurrency())));
    // Each share's records, counted across builders, in order.
    std::vector<std::vector<std::uint32_t>> of_share(shares);
    if (shares > 1) {
        for (std::size_t b = 0; b < built.size(); ++b) {
            for (std::size_t i = 0; i < built[b].records.size(); ++i) {
                of_share[share_of(built[b].records[i], shares)].push_back(static_cast<std::uint32_t>(first_of[b] + i));
            }
        }
    }
    std::vector<std::map<std::pair<int, int>, long long>> merged(shares);
    const auto find_repeats = [&](std::size_t share) {
        ardfunc::repeated_records repeats;
        repeats.reserve(shares > 1 ? of_share[share].size() : count);
        std::size_t started = 0;  // logs
        std::size_t b = 0;
        const auto look_at = [&](std::size_t i) {
            const viewer_record& r = built[b].records[i];
            const auto log = static_cast<std::size_t>(r.log());
            for (; started <= log; ++started) {
                if (kept[started]) repeats.start_log();
            }
            if (const auto earlier = repeats.earlier_log(r.entry())) {
                repeated[b][i] = 1;
                ++merged[share][{shown_index[log], static_cast<int>(*earlier)}];
            }
        };
        if (shares == 1) {
            for (b = 0; b < built.size(); ++b) {
                for (std::size_t i = 0; i < built[b].records.size(); ++i) look_at(i);
            }
            return;
        }
        for (const std::uint32_t at : of_share[share]) {
            while (at >= first_of[b + 1]) ++b;
            look_at(at - first_of[b]);
        }
    };
    {
        std::vector<std::jthread> threads;
        for (std::size_t share = 1; share < shares; ++share) threads.emplace_back(find_repeats, share);
        find_repeats(0);
    }
    of_share = {};
    std::map<std::pair<int, int>, long long> all_merged;
    for (const auto& m : merged) {
        for (const auto& [logs_of, records] : m) all_merged[logs_of] += records;
    }
    for (const auto& [logs_of, records] : all_merged) shown.merged.push_back({logs_of.first, logs_of.second, records});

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
            if (repeated[b][i]) continue;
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
    std::erase_if(shown.records, [log](const viewer_record& r) { return r.log() == log; });
    for (viewer_record& r : shown.records) {
        if (r.log() > log) r.set_log(r.log() - 1);
    }
    shown.logs.erase(shown.logs.begin() + log);
    std::erase_if(shown.merged, [log](const merged_repeats& m) { return m.log == log || m.earlier_log == log; });
    for (merged_repeats& m : shown.merged) {
        if (m.log > log) --m.log;
        if (m.earlier_log > log) --m.earlier_log;
    }
    // Its records had places and gaps among the others'.
    if (!shown.dated) place_undated(shown);
    shown.missing.clear();
    find_gaps(shown);
}

history_on_show arrange_logs(std::vector<ardfunc::loaded_log> logs) {
    std::stable_sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) { return log_order_before(a.path, b.path); });
    std::vector<record_builder> built(1);
    std::vector<bool> kept(logs.size());
    for (std::size_t l = 0; l < logs.size(); ++l) {
        kept[l] = logs[l].read_error.empty() || !logs[l].contents.entries.empty();
        for (const history_entry& e : logs[l].contents.entries) built[0].add(static_cast<int>(l), e);
        std::vector<history_entry>().swap(logs[l].contents.entries);
    }
    return history_of(std::move(logs), kept, std::move(built));
}

}  // namespace viewer
