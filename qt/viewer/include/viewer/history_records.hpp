// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the logs on show: one list across logs, kept small (a year of
// daily logs is 654,000 records), the filter, the gaps in a unit's readings,
// and the texts that the table and the summary show.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ardfunc/history_log_reader.hpp"

namespace viewer {

// The slave or pod an entry is about, if any.
struct unit_ref {
    enum kind_type { slave, pod } kind = slave;
    int number = 0;
    friend bool operator==(const unit_ref&, const unit_ref&) = default;
    friend auto operator<=>(const unit_ref&, const unit_ref&) = default;
};
std::optional<unit_ref> unit_of(const ardfunc::history_entry& e);
QString unit_text(const unit_ref& unit);  // "slave 2" for the log's slave 1: as the windows count

// One record on show: where it stands (x) and its entry, packed into 32
// bytes where its values allow, as nearly all do (a unit's bytes, floats with
// two decimals as the log writes them, or single-precision floats as a unit
// sends them); otherwise it points to an entry kept elsewhere.
class viewer_record {
public:
    viewer_record() = default;
    // A record of an entry kept by the caller (a live watch keeps its
    // readings), which must outlive the record.
    viewer_record(int log, const ardfunc::history_entry* entry, double x);
    // The entry packed into the record; nothing when its values do not pack.
    // Its line in the log is not kept (0).
    static std::optional<viewer_record> packed(int log, const ardfunc::history_entry& entry, double x);

    // Time in ms since the epoch (local time) when every stamp on show reads
    // as a date, otherwise the record's place in the list, counted from 1.
    double x = 0;

    int log() const { return static_cast<int>(log_and_flags_ & log_mask); }  // index into the logs on show
    void set_log(int log);
    ardfunc::history_entry entry() const;
    ardfunc::history_event event() const;
    std::array<int, 5> stamp() const;
    long long number() const;  // as the log numbered its entry
    std::optional<unit_ref> unit() const;  // unit_of(entry())
    bool points_to_entry() const;  // rather than holding it packed

private:
    static constexpr std::uint32_t log_mask = 0x00FF'FFFF;
    // How it is kept, in the top byte of log_and_flags_.
    enum flag : std::uint32_t {
        entry_elsewhere = 1,  // bytes_ hold the entry's address
        unknown_event = 2,    // the event byte is an unknown event's type
        unknown_without_data = 4,
        first_float_single = 8,  // else in hundredths
        second_float_single = 16,
    };
    static constexpr std::size_t event_byte = 5, data_at = 6;
    std::uint32_t flags() const { return log_and_flags_ >> 24; }
    const ardfunc::history_entry& kept_entry() const {
        const ardfunc::history_entry* entry;
        std::memcpy(&entry, bytes_.data(), sizeof entry);
        return *entry;
    }

    std::uint32_t log_and_flags_ = 0;  // the log in the low 24 bits, how it is packed above
    std::int32_t number_ = 0;
    // Packed: the five stamp numbers, the event (or an unknown event's type),
    // ten bytes of its values. Otherwise: the address of the entry.
    std::array<unsigned char, 16> bytes_{};
};

// Asked of every record whenever the history is read, filtered or charted.
inline bool viewer_record::points_to_entry() const { return (flags() & entry_elsewhere) != 0; }

inline ardfunc::history_event viewer_record::event() const {
    if (points_to_entry()) return kept_entry().event;
    return (flags() & unknown_event) != 0 ? ardfunc::history_event::unknown : static_cast<ardfunc::history_event>(bytes_[event_byte]);
}

inline long long viewer_record::number() const { return points_to_entry() ? kept_entry().number : number_; }

inline std::array<int, 5> viewer_record::stamp() const {
    if (points_to_entry()) return kept_entry().stamp;
    return {bytes_[0], bytes_[1], bytes_[2], bytes_[3], bytes_[4]};
}

inline std::optional<unit_ref> viewer_record::unit() const {
    if (points_to_entry()) return unit_of(kept_entry());
    const int number = bytes_[data_at];
    switch (event()) {
        case ardfunc::history_event::watered:
        case ardfunc::history_event::watering_failed:
        case ardfunc::history_event::pod_sensors: return unit_ref{unit_ref::pod, number};
        case ardfunc::history_event::slave_sensors: return unit_ref{unit_ref::slave, number};
        case ardfunc::history_event::lockout:
        case ardfunc::history_event::unknown: break;
    }
    return std::nullopt;
}

// A reading that was asked for and did not come, or the middle of a gap in
// a unit's readings: its unit's lines break there.
struct missing_reading {
    double x = 0;  // as a record's
    unit_ref unit;  // as logged, from 0
};

// Where a unit's readings stop for much longer than their usual spacing:
// between two of its records (indices into the records), both read.
struct reading_gap {
    unit_ref unit;
    int before = 0, after = 0;
    friend bool operator==(const reading_gap&, const reading_gap&) = default;
};

// Records of a log that an earlier log held already (two dumps of a unit
// taken without an erase between): shown once, as the earlier log's.
struct merged_repeats {
    int log = 0, earlier_log = 0;  // indices into the logs on show
    long long records = 0;
    friend bool operator==(const merged_repeats&, const merged_repeats&) = default;
};

QString event_text(ardfunc::history_event event);  // the library's name of the event, "watered" ...

struct record_filter {
    std::optional<ardfunc::history_event> event;
    std::optional<unit_ref> unit;
    bool accepts(const viewer_record& r) const { return (!event || r.event() == *event) && (!unit || r.unit() == unit); }
};

struct history_on_show {
    // In the order shown. The logs the viewer reads keep their entries in
    // `records` only; a caller that keeps its own (the watch) may keep them here.
    std::vector<ardfunc::loaded_log> logs;
    std::vector<viewer_record> records;
    bool dated = false;  // x is time
    std::vector<missing_reading> missing;
    std::vector<reading_gap> gaps;  // in the order of their units, then of time
    std::vector<merged_repeats> merged;  // in the order of the later logs
    // The entries of records that do not pack.
    std::vector<std::unique_ptr<const ardfunc::history_entry>> unpacked;
};

// Orders the logs as shown (see log_order_before), packs their entries into
// records (the logs keep none) and finds the gaps; a log that could not be
// read and has no entry is left out.
history_on_show arrange_logs(std::vector<ardfunc::loaded_log> logs);

// Each slave's and pod's records, by index: 4 bytes a record beside its 32.
class records_of_units {
public:
    void add(unit_ref unit, int record);
    // Slaves, then pods, each in number order.
    void for_each(const std::function<void(unit_ref, std::vector<int>&)>& visit);

private:
    // Units numbered as a byte, as a record that packs holds them, without a look-up.
    std::array<std::vector<int>, 512> packed_;
    std::map<unit_ref, std::vector<int>> others_;
};

// Packs entries into records one after another, as logs are read, on any
// thread; the x of a record is its stamp's time while every stamp so far is a date.
class record_builder {
public:
    record_builder();
    ~record_builder();
    record_builder(record_builder&&) noexcept;
    record_builder& operator=(record_builder&&) noexcept;

    void add(int log, const ardfunc::history_entry& e);
    // Forgets the records from `count` on: a log that could not be read whole.
    void keep_first(std::size_t count);

    std::vector<viewer_record> records;
    std::vector<std::unique_ptr<const ardfunc::history_entry>> unpacked;
    bool dated = true;  // every stamp so far is a date

private:
    class local_clock;
    std::unique_ptr<local_clock> clock_;
};

// The history on show of logs read by builders, each holding the records of
// a run of the logs, in order (their log() indices into `logs`). A record
// that an earlier log held at its place is left out, by the library's rule
// (ardfunc::repeated_records, worked out on a few threads, each for the
// records of some stamps and numbers), and counted in `merged`; logs not kept
// (they have no records) are left out; records of a non-date stamp x their
// place unless every stamp is a date; gaps are found. The builders' records
// are let go of one builder at a time, as they are taken over.
history_on_show history_of(std::vector<ardfunc::loaded_log> logs, const std::vector<bool>& kept,
                           std::vector<record_builder> built);

// The log of the most records, and the history without it (a log too large
// to show goes, so that the others can be).
int largest_log(const history_on_show& shown);
void drop_log(history_on_show& shown, int log);

// The order logs follow one another: those named as a dump names them
// ("histoy log DD-MM-YYYY HH-MM.txt") by the time in their names, then the
// others by file name.
bool log_order_before(const std::filesystem::path& a, const std::filesystem::path& b);
// The same order, worked out once a log for sorting many.
struct log_order {
    long long dump_time;  // YYYYMMDDHHMM; -1 for a name of another form
    std::string name;
    std::filesystem::path path;
};
log_order log_order_of(const std::filesystem::path& path);
bool operator<(const log_order& a, const log_order& b);

// The gaps in each slave's and pod's sensor readings: where two readings
// stand more than gap_factor times the unit's median spacing apart. A unit
// needs min_spacings_for_gaps spacings of its own before any is judged. Also
// marks each gap in `missing`, so that the charts break the unit's lines there.
inline constexpr double gap_factor = 10;
inline constexpr int min_spacings_for_gaps = 8;
void find_gaps(history_on_show& shown);
// The same, with each unit's records listed already.
void find_gaps(history_on_show& shown, records_of_units& units);

// "2,555": a count with its thousands grouped, whatever the system's language.
QString count_text(long long n);
// "1 lockout", "2 lockouts", "2,555 logs".
QString count_text(long long n, const char* one, const char* many);

// The record's stamp in the viewer's date form where it reads as a date,
// otherwise as the log writes it with two-digit minutes ("31-2-26 4:07").
QString stamp_text(const ardfunc::history_entry& e);
QString values_text(const ardfunc::history_entry& e);  // "150 mL", "soil 18.5 °C, moisture 512" ...
QString record_text(const history_on_show& shown, const viewer_record& r);  // one line for tooltips
QString log_name(const ardfunc::loaded_log& log);  // its file name, as shown

// Records per event, water per pod, first and last stamp, the gaps, lines unread.
QString summary_text(const history_on_show& shown);

}  // namespace viewer
