// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the logs on show and the texts about them.
#include "viewer/history_records.hpp"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <thread>

#include "ardfunc/calendar.hpp"
#include "ardfunc/history_file.hpp"
#include "ardfunc/path_text.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/repeated_records.hpp"
#include "file_names/file_names.hpp"
#include "viewer/date_text.hpp"

namespace viewer {

using ardfunc::history_entry;
using ardfunc::history_event;

// ---- Packed records ----

namespace {

// A float as four bytes: hundredths as a whole number, as the log writes
// floats, else the single-precision float a unit sends; false when neither
// gives the value back exactly.
bool pack_float(double v, unsigned char* at, bool& single) {
    const double hundredths = std::round(v * 100);
    if (std::isfinite(v) && std::abs(hundredths) < 2e9 && hundredths / 100 == v && !(v == 0 && std::signbit(v))) {
        const auto n = static_cast<std::int32_t>(hundredths);
        std::memcpy(at, &n, 4);
        single = false;
        return true;
    }
    const auto f = static_cast<float>(v);
    if (std::bit_cast<std::uint64_t>(static_cast<double>(f)) != std::bit_cast<std::uint64_t>(v)) return false;
    std::memcpy(at, &f, 4);
    single = true;
    return true;
}

double unpack_float(const unsigned char* at, bool single) {
    if (single) {
        float f;
        std::memcpy(&f, at, 4);
        return f;
    }
    std::int32_t n;
    std::memcpy(&n, at, 4);
    return n / 100.0;
}

bool fits_byte(int v) { return v >= 0 && v <= 255; }
bool fits_word(int v) { return v >= 0 && v <= 0xFFFF; }

void put_word(unsigned char* at, int v) {
    at[0] = static_cast<unsigned char>(v & 0xFF);
    at[1] = static_cast<unsigned char>(v >> 8);
}
int word_at(const unsigned char* at) { return at[0] | at[1] << 8; }

// Whether the fields that `e`'s event does not use hold nothing, as the
// packed record gives them back.
bool only_fields_of_its_event(const history_entry& e) {
    const auto zero = [](double v) { return std::bit_cast<std::uint64_t>(v) == 0; };
    const history_event event = e.event;
    const bool pod = event == history_event::watered || event == history_event::watering_failed ||
                     event == history_event::pod_sensors;
    return (event == history_event::lockout || e.lockout == 0) && (pod || e.pod == 0) &&
           (event == history_event::slave_sensors || (e.slave == 0 && e.light_lux == 0 && zero(e.air_temperature_c) &&
                                                      zero(e.air_humidity_percent))) &&
           (event == history_event::watered || e.water_ml == 0) &&
           (event == history_event::pod_sensors || (zero(e.soil_temperature_c) && e.soil_moisture == 0)) &&
           (event == history_event::unknown || (!e.unknown_type && !e.unknown_data)) &&
           e.unknown_type.has_value() == e.unknown_data.has_value();
}

}  // namespace

viewer_record::viewer_record(int log, const history_entry* entry, double x_) : x(x_) {
    set_log(log);
    log_and_flags_ |= std::uint32_t{entry_elsewhere} << 24;
    std::memcpy(bytes_.data(), &entry, sizeof entry);
}

void viewer_record::set_log(int log) {
    log_and_flags_ = (log_and_flags_ & ~log_mask) | (static_cast<std::uint32_t>(log) & log_mask);
}

std::optional<viewer_record> viewer_record::packed(int log, const history_entry& e, double x) {
    if (e.number < 0 || e.number > std::numeric_limits<std::int32_t>::max() || log < 0 ||
        static_cast<std::uint32_t>(log) > log_mask || !only_fields_of_its_event(e)) {
        return std::nullopt;
    }
    viewer_record r;
    r.x = x;
    r.set_log(log);
    r.number_ = static_cast<std::int32_t>(e.number);
    unsigned char* b = r.bytes_.data();
    for (std::size_t i = 0; i < 5; ++i) {
        if (!fits_byte(e.stamp[i])) return std::nullopt;
        b[i] = static_cast<unsigned char>(e.stamp[i]);
    }
    std::uint32_t flags = 0;
    unsigned char* data = b + data_at;
    bool single = false;
    switch (e.event) {
        case history_event::lockout:
            if (!fits_byte(e.lockout)) return std::nullopt;
            data[0] = static_cast<unsigned char>(e.lockout);
            break;
        case history_event::watered:
        case history_event::watering_failed:
            if (!fits_byte(e.pod) || !fits_word(e.water_ml)) return std::nullopt;
            data[0] = static_cast<unsigned char>(e.pod);
            put_word(data + 1, e.water_ml);
            break;
        case history_event::slave_sensors:
            if (!fits_byte(e.slave) || !fits_byte(e.light_lux)) return std::nullopt;
            data[0] = static_cast<unsigned char>(e.slave);
            data[1] = static_cast<unsigned char>(e.light_lux);
            if (!pack_float(e.air_temperature_c, data + 2, single)) return std::nullopt;
            if (single) flags |= first_float_single;
            if (!pack_float(e.air_humidity_percent, data + 6, single)) return std::nullopt;
            if (single) flags |= second_float_single;
            break;
        case history_event::pod_sensors:
            if (!fits_byte(e.pod) || !fits_word(e.soil_moisture)) return std::nullopt;
            data[0] = static_cast<unsigned char>(e.pod);
            if (!pack_float(e.soil_temperature_c, data + 1, single)) return std::nullopt;
            if (single) flags |= first_float_single;
            put_word(data + 5, e.soil_moisture);
            break;
        case history_event::unknown:
            flags |= unknown_event;
            if (!e.unknown_type || !e.unknown_data) {
                flags |= unknown_without_data;
                break;
            }
            if (!fits_byte(*e.unknown_type)) return std::nullopt;
            b[event_byte] = static_cast<unsigned char>(*e.unknown_type);
            for (std::size_t i = 0; i < 10; ++i) {
                if (!fits_byte((*e.unknown_data)[i])) return std::nullopt;
                data[i] = static_cast<unsigned char>((*e.unknown_data)[i]);
            }
            break;
    }
    if (!(flags & unknown_event)) b[event_byte] = static_cast<unsigned char>(e.event);
    r.log_and_flags_ |= flags << 24;
    return r;
}

history_entry viewer_record::entry() const {
    const std::uint32_t f = flags();
    if (f & entry_elsewhere) return kept_entry();
    history_entry e;
    e.number = number_;
    e.stamp = stamp();
    const unsigned char* data = bytes_.data() + data_at;
    e.event = event();
    switch (e.event) {
        case history_event::lockout: e.lockout = data[0]; break;
        case history_event::watered: e.water_ml = word_at(data + 1); [[fallthrough]];
        case history_event::watering_failed: e.pod = data[0]; break;
        case history_event::slave_sensors:
            e.slave = data[0];
            e.light_lux = data[1];
            e.air_temperature_c = unpack_float(data + 2, f & first_float_single);
            e.air_humidity_percent = unpack_float(data + 6, f & second_float_single);
            break;
        case history_event::pod_sensors:
            e.pod = data[0];
            e.soil_temperature_c = unpack_float(data + 1, f & first_float_single);
            e.soil_moisture = word_at(data + 5);
            break;
        case history_event::unknown:
            if (f & unknown_without_data) break;
            e.unknown_type = bytes_[event_byte];
            e.unknown_data.emplace();
            for (std::size_t i = 0; i < 10; ++i) (*e.unknown_data)[i] = data[i];
            break;
    }
    return e;
}

static_assert(sizeof(viewer_record) == 32, "a year of records must stay small");

// ---- Units, events, the filter ----

std::optional<unit_ref> unit_of(const history_entry& e) {
    switch (e.event) {
        case history_event::watered:
        case history_event::watering_failed:
        case history_event::pod_sensors: return unit_ref{unit_ref::pod, e.pod};
        case history_event::slave_sensors: return unit_ref{unit_ref::slave, e.slave};
        case history_event::lockout:
        case history_event::unknown: break;
    }
    return std::nullopt;
}

QString unit_text(const unit_ref& unit) {
    return QString(unit.kind == unit_ref::slave ? "slave %1" : "pod %1").arg(ardfunc::protocol::shown_number(unit.number));
}

QString event_text(history_event event) {
    const std::string_view name = ardfunc::history_event_name(event);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}


// ---- Building the history ----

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

double median_of(std::vector<double>& values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

void records_of_units::add(unit_ref unit, int record) {
    if (unit.number >= 0 && unit.number < 256) {
        packed_[static_cast<std::size_t>(unit.kind * 256 + unit.number)].push_back(record);
    } else {
        others_[unit].push_back(record);
    }
}

void records_of_units::for_each(const std::function<void(unit_ref, std::vector<int>&)>& visit) {
    std::map<unit_ref, std::vector<int>*> in_order;
    for (std::size_t u = 0; u < packed_.size(); ++u) {
        if (!packed_[u].empty()) in_order[{unit_ref::kind_type(u / 256), static_cast<int>(u % 256)}] = &packed_[u];
    }
    for (auto& [unit, records] : others_) in_order[unit] = &records;
    for (auto& [unit, records] : in_order) visit(unit, *records);
}

void find_gaps(history_on_show& shown) {
    records_of_units units;
    for (std::size_t i = 0; i < shown.records.size(); ++i) {
        if (const auto unit = shown.records[i].unit()) units.add(*unit, static_cast<int>(i));
    }
    find_gaps(shown, units);
}

void find_gaps(history_on_show& shown, records_of_units& units) {
    shown.gaps.clear();
    if (!shown.dated) return;
    // Each unit apart, a few on threads of their own; the gaps then in the units' order.
    std::vector<std::pair<unit_ref, std::vector<int>*>> of_units;
    units.for_each([&](unit_ref unit, std::vector<int>& indices) { of_units.emplace_back(unit, &indices); });
    std::vector<std::vector<reading_gap>> found(of_units.size());
    const auto x_of = [&](int i) { return shown.records[static_cast<std::size_t>(i)].x; };
    const auto find = [&](std::size_t u) {
        const unit_ref unit = of_units[u].first;
        std::vector<int>& indices = *of_units[u].second;
        // Logs need not follow one another in time.
        const auto earlier = [&](int a, int b) { return x_of(a) < x_of(b); };
        if (!std::is_sorted(indices.begin(), indices.end(), earlier)) std::stable_sort(indices.begin(), indices.end(), earlier);
        // Readings of the same minute say nothing of the usual spacing.
        std::vector<double> spacings;
        for (std::size_t k = 1; k < indices.size(); ++k) {
            const double d = x_of(indices[k]) - x_of(indices[k - 1]);
            if (d > 0) spacings.push_back(d);
        }
        if (spacings.size() < static_cast<std::size_t>(min_spacings_for_gaps)) return;
        const double longest_usual = gap_factor * median_of(spacings);
        for (std::size_t k = 1; k < indices.size(); ++k) {
            if (x_of(indices[k]) - x_of(indices[k - 1]) > longest_usual) found[u].push_back({unit, indices[k - 1], indices[k]});
        }
    };
    std::atomic<std::size_t> next{0};
    const auto find_some = [&] {
        for (std::size_t u = next++; u < of_units.size(); u = next++) find(u);
    };
    {
        const std::size_t helpers = shown.records.size() < 100'000 ? 0 : std::min<std::size_t>(3, of_units.size());
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(find_some);
        find_some();
    }
    for (const auto& gaps : found) {
        for (const reading_gap& g : gaps) {
            shown.gaps.push_back(g);
            const double from = x_of(g.before), to = x_of(g.after);
            shown.missing.push_back({(from + to) / 2, g.unit});
        }
    }
}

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

// ---- Texts ----

QString count_text(long long n) {
    QString digits = QString::number(n < 0 ? -n : n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, ',');
    return n < 0 ? '-' + digits : digits;
}

QString count_text(long long n, const char* one, const char* many) {
    return count_text(n) + ' ' + (n == 1 ? one : many);
}

QString log_name(const ardfunc::loaded_log& log) { return file_names::to_qstring(log.path.filename()); }

namespace {

QString float_text(double v) { return QString::fromStdString(ardfunc::history_float_text(v)); }

}  // namespace

QString stamp_text(const history_entry& e) {
    if (const auto when = ardfunc::stamp_as_date(e.stamp)) return date_text(*when);
    const auto& t = e.stamp;
    return QString("%1-%2-%3 %4:%5").arg(t[0]).arg(t[1]).arg(t[2]).arg(t[3]).arg(t[4], 2, 10, QChar('0'));
}

QString values_text(const history_entry& e) {
    switch (e.event) {
        case history_event::lockout: return QString("lockout %1").arg(e.lockout);
        case history_event::watered: return QString("%1 mL").arg(e.water_ml);
        case history_event::watering_failed: return {};
        case history_event::slave_sensors:
            return QString("light %1 lux, air %2 °C, humidity %3 %")
                .arg(e.light_lux)
                .arg(float_text(e.air_temperature_c), float_text(e.air_humidity_percent));
        case history_event::pod_sensors:
            return QString("soil %1 °C, moisture %2").arg(float_text(e.soil_temperature_c)).arg(e.soil_moisture);
        case history_event::unknown: break;
    }
    if (!e.unknown_type) return "type and data not written (older log)";
    QStringList data;
    for (int b : *e.unknown_data) data << QString::number(b);
    return QString("type %1, data %2").arg(*e.unknown_type).arg(data.join(' '));
}

QString record_text(const history_on_show& shown, const viewer_record& r) {
    const history_entry e = r.entry();
    const auto unit = unit_of(e);
    QString text = QString("%1 #%2, %3: %4")
                       .arg(log_name(shown.logs[static_cast<std::size_t>(r.log())]))
                       .arg(e.number)
                       .arg(stamp_text(e), event_text(e.event));
    if (unit) text += " " + unit_text(*unit);
    const QString values = values_text(e);
    return values.isEmpty() ? text : text + ", " + values;
}

namespace {

QString event_count_text(history_event event, long long n) {
    switch (event) {
        case history_event::lockout: return count_text(n, "lockout", "lockouts");
        case history_event::watered: return count_text(n, "watering", "waterings");
        case history_event::watering_failed: return count_text(n, "failed watering", "failed waterings");
        case history_event::slave_sensors: return count_text(n, "slave sensor reading", "slave sensor readings");
        case history_event::pod_sensors: return count_text(n, "pod sensor reading", "pod sensor readings");
        case history_event::unknown: break;
    }
    return count_text(n, "unknown event", "unknown events");
}

QString capitalised(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

// The first few gaps named, the others counted.
constexpr std::size_t gaps_named = 4;

QString gaps_text(const history_on_show& shown) {
    QStringList named;
    for (std::size_t i = 0; i < std::min(shown.gaps.size(), gaps_named); ++i) {
        const reading_gap& g = shown.gaps[i];
        const auto stamp_of = [&](int record) { return stamp_text(shown.records[static_cast<std::size_t>(record)].entry()); };
        named << QString("%1: no records from %2 to %3").arg(capitalised(unit_text(g.unit)), stamp_of(g.before), stamp_of(g.after));
    }
    QString text = named.join(" · ");
    if (shown.gaps.size() > gaps_named) {
        text += " · and " + count_text(static_cast<long long>(shown.gaps.size() - gaps_named), "more gap", "more gaps");
    }
    return text;
}

// How many records were merged, and the first few logs that repeated another's.
QString merged_text(const history_on_show& shown) {
    constexpr std::size_t named = 3;
    long long records = 0;
    for (const merged_repeats& m : shown.merged) records += m.records;
    QStringList logs;
    for (std::size_t i = 0; i < std::min(shown.merged.size(), named); ++i) {
        const merged_repeats& m = shown.merged[i];
        logs << QString("%1 repeats %2 of %3")
                    .arg(log_name(shown.logs[static_cast<std::size_t>(m.log)]), count_text(m.records, "record", "records"),
                         log_name(shown.logs[static_cast<std::size_t>(m.earlier_log)]));
    }
    QString text = count_text(records, "repeated record", "repeated records") + " shown once: " + logs.join("; ");
    if (shown.merged.size() > named) {
        text += "; and " + count_text(static_cast<long long>(shown.merged.size() - named), "more log", "more logs");
    }
    return text;
}

}  // namespace

QString summary_text(const history_on_show& shown) {
    if (shown.logs.empty()) return "No log open. File → Open or Open Folder, or drop logs or a folder here.";
    std::array<long long, 6> per_event{};  // by history_event
    std::map<int, long long> water_per_pod;
    for (const viewer_record& r : shown.records) {
        const history_event event = r.event();
        ++per_event[static_cast<std::size_t>(event)];
        if (event == history_event::watered) {
            const history_entry e = r.entry();
            water_per_pod[e.pod] += e.water_ml;
        }
    }
    QStringList parts;
    parts << count_text(static_cast<long long>(shown.records.size()), "record", "records") + " in " +
                 count_text(static_cast<long long>(shown.logs.size()), "log", "logs");
    QStringList events;
    for (std::size_t event = 0; event < per_event.size(); ++event) {
        if (per_event[event] > 0) events << event_count_text(static_cast<history_event>(event), per_event[event]);
    }
    if (!events.isEmpty()) parts << events.join(", ");
    QStringList water;
    for (const auto& [pod, ml] : water_per_pod) water << unit_text({unit_ref::pod, pod}) + ' ' + count_text(ml) + " mL";
    if (!water.isEmpty()) parts << "water: " + water.join(", ");
    if (!shown.records.empty()) {
        auto first = shown.records.begin(), last = shown.records.end() - 1;
        if (shown.dated) {
            std::tie(first, last) = std::minmax_element(
                shown.records.begin(), shown.records.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        }
        parts << QString("from %1 to %2").arg(stamp_text(first->entry()), stamp_text(last->entry()));
    }
    QStringList unread;
    for (const auto& log : shown.logs) {
        if (!log.contents.unreadable_lines.empty()) {
            unread << log_name(log) + ": " + QString::fromStdString(log.contents.unreadable_lines.text());
        }
        // "PATH: REASON" of a read that failed part way.
        const std::string path = ardfunc::path_text(log.path) + ": ";
        if (log.read_error.rfind(path, 0) == 0) {
            unread << log_name(log) + ": read only in part, " + QString::fromStdString(log.read_error.substr(path.size()));
        }
    }
    parts << (unread.isEmpty() ? QString("every line read") : unread.join("; "));
    QString text = parts.join(" · ");
    if (!shown.merged.empty()) text += '\n' + merged_text(shown);
    if (!shown.gaps.empty()) text += '\n' + gaps_text(shown);
    return text;
}

}  // namespace viewer
