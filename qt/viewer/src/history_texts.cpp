// SPDX-License-Identifier: GPL-3.0-or-later
// What the viewer says about the history on show.
#include "viewer/history_texts.hpp"

#include <QStringList>
#include <algorithm>
#include <map>

#include "ardfunc/history_file.hpp"
#include "ardfunc/path_text.hpp"
#include "ardfunc/protocol.hpp"
#include "file_names/file_names.hpp"
#include "viewer/date_text.hpp"

namespace viewer {

using ardfunc::history_entry;
using ardfunc::history_event;

// Turns units, events, stamps, values and whole records into the words the viewer shows, and sums
// up the history on show in one text. The small helpers build on one another: count_text and
// unit_text feed the longer texts, and record_text joins a record's log, stamp, event, unit and
// values. summary_text walks the records once for its totals, then adds lines for merged repeats,
// records kept in doubt and gaps. Records, gaps and repeats refer to logs and records by index, so
// they must be used with the history_on_show they belong to.
QString unit_text(const unit_ref& unit) {
    return QString(unit.kind == unit_ref::slave ? "slave %1" : "pod %1").arg(ardfunc::protocol::shown_number(unit.number));
}

QString event_text(history_event event) {
    const std::string_view name = ardfunc::history_event_name(event);
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}


// Groups the digits in threes from the right, so the places still to come do not move as commas go
// in: 1234567 gets one at 4, then at 1, and reads 1,234,567. The loop stops at 0, so 123456 has no
// leading comma. The sign is put back last, so it is never counted as a digit.
QString count_text(long long n) {
    QString digits = QString::number(n < 0 ? -n : n);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, ',');
    return n < 0 ? '-' + digits : digits;
}

QString count_text(long long n, const char* one, const char* many) {
    // Only exactly 1 takes the singular; 0 reads as "0 records".
    return count_text(n) + ' ' + (n == 1 ? one : many);
}

QString log_name(const ardfunc::loaded_log& log) { return file_names::to_qstring(log.path.filename()); }

namespace {

QString float_text(double v) { return QString::fromStdString(ardfunc::history_float_text(v)); }

}  // namespace

QString stamp_text(const history_entry& e) {
    // A stamp that is no real date is still shown, field by field as it was read. Only the last
    // field is padded: 24, 13, 5, 7, 3 reads 24-13-5 7:03.
    if (const auto when = ardfunc::stamp_as_date(e.stamp)) return date_text(*when);
    const auto& t = e.stamp;
    return QString("%1-%2-%3 %4:%5").arg(t[0]).arg(t[1]).arg(t[2]).arg(t[3]).arg(t[4], 2, 10, QChar('0'));
}

QString values_text(const history_entry& e) {
    switch (e.event) {
        case history_event::lockout: return QString("lockout %1").arg(e.lockout);
        case history_event::watered: return QString("%1 mL").arg(e.water_ml);
        // Nothing to add to the event's name; record_text leaves out the comma when this is empty.
        case history_event::watering_failed: return {};
        case history_event::slave_sensors:
            // The first arg fills %1, and the pair then takes the two lowest markers left. The
            // last percent sign has no digit after it and so stays as text.
            return QString("light %1 lux, air %2 °C, humidity %3 %")
                .arg(e.light_lux)
                .arg(float_text(e.air_temperature_c), float_text(e.air_humidity_percent));
        case history_event::pod_sensors:
            return QString("soil %1 °C, moisture %2").arg(float_text(e.soil_temperature_c)).arg(e.soil_moisture);
        case history_event::unknown: break;
    }
    // The data is read whenever the type is there, so an entry with unknown_type set must have
    // unknown_data set too.
    if (!e.unknown_type) return "type and data not written (older log)";
    QStringList data;
    for (int b : *e.unknown_data) data << QString::number(b);
    return QString("type %1, data %2").arg(*e.unknown_type).arg(data.join(' '));
}

// The record must come from `shown`, as its log is looked up there by index. The unit and the
// values are added only when there are any, which gives a text shaped like "a.txt #12, STAMP:
// EVENT pod 3, 50 mL".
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

// An unknown event leaves the switch and shares the last return with any value that has no case of
// its own.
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
    // An empty text has no first character to change.
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

// The first few gaps named, the others counted.
constexpr std::size_t gaps_named = 4;

// With six gaps, four are named and the text ends in "and 2 more gaps".
QString gaps_text(const history_on_show& shown) {
    QStringList named;
    for (std::size_t i = 0; i < std::min(shown.gaps.size(), gaps_named); ++i) {
        const reading_gap& g = shown.gaps[i];
        // A gap holds the indices of the records on either side of it, not their stamps, so the
        // records must not be reordered between find_gaps and here.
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
    // The total covers the logs that are not named below as well.
    for (const merged_repeats& m : shown.merged) records += m.records;
    QStringList logs;
    for (std::size_t i = 0; i < std::min(shown.merged.size(), named); ++i) {
        const merged_repeats& m = shown.merged[i];
        // The three texts go in by one call, so a percent sign and digit in a log's name are not
        // taken for a marker.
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

// Records alike another log's that the rule kept, the first few named.
QString doubts_text(const history_on_show& shown) {
    constexpr std::size_t named = 3;
    QStringList logs;
    for (std::size_t i = 0; i < std::min(shown.doubts.size(), named); ++i) {
        const kept_in_doubt& d = shown.doubts[i];
        const QString log = log_name(shown.logs[static_cast<std::size_t>(d.log)]);
        const QString earlier = log_name(shown.logs[static_cast<std::size_t>(d.earlier_log)]);
        // The number of records is told only for the other kind, where single records matched
        // rather than the beginning.
        if (d.kind == kept_in_doubt::begins_alike) {
            logs << QString("%1 begins as %2 does but does not hold it whole").arg(log, earlier);
        } else {
            logs << QString("%1 holds %2 with %3 alike at their places, whose stamps are no real moment")
                        .arg(log, earlier, count_text(d.records, "record", "records"));
        }
    }
    QString text = "Kept in each log, as they may be two units' records: " + logs.join("; ");
    if (shown.doubts.size() > named) {
        text += "; and " + count_text(static_cast<long long>(shown.doubts.size() - named), "more log", "more logs");
    }
    return text;
}

}  // namespace

QString summary_text(const history_on_show& shown) {
    if (shown.logs.empty()) return "No log open. File → Open or Open Folder, or drop logs or a folder here.";
    // Indexed by the event's own value, so the values must stay below 6. A new event needs room
    // here and a case in event_count_text.
    std::array<long long, 6> per_event{};  // by history_event
    // The map lists the pods by ascending number, whatever the order of their waterings.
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
        // Events that did not occur are left out rather than shown as 0.
        if (per_event[event] > 0) events << event_count_text(static_cast<history_event>(event), per_event[event]);
    }
    if (!events.isEmpty()) parts << events.join(", ");
    QStringList water;
    for (const auto& [pod, ml] : water_per_pod) water << unit_text({unit_ref::pod, pod}) + ' ' + count_text(ml) + " mL";
    if (!water.isEmpty()) parts << "water: " + water.join(", ");
    // first and last are dereferenced below, so there must be a record.
    if (!shown.records.empty()) {
        auto first = shown.records.begin(), last = shown.records.end() - 1;
        // Records of several logs need not be in order of time, so the span is taken from the
        // smallest and largest x. Without dates, the first and last record in the list stand.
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
        // Tests whether the error begins with this log's path, which is then cut off: "logs/a.txt:
        // REASON" becomes "a.txt: read only in part, REASON". An empty error never matches, as
        // `path` holds at least the colon and space.
        if (log.read_error.rfind(path, 0) == 0) {
            unread << log_name(log) + ": read only in part, " + QString::fromStdString(log.read_error.substr(path.size()));
        }
    }
    // Said only when no log had unreadable lines or a read that broke off.
    parts << (unread.isEmpty() ? QString("every line read") : unread.join("; "));
    QString text = parts.join(" · ");
    if (!shown.merged.empty()) text += '\n' + merged_text(shown);
    if (!shown.doubts.empty()) text += '\n' + doubts_text(shown);
    // A single log has no other to share records with, so the note would mean nothing there.
    if (shown.repeated == repeats_shown::in_every_log && shown.logs.size() > 1) {
        text += "\nEvery log's records counted as they stand in it, those two dumps share in both";
    }
    if (!shown.gaps.empty()) text += '\n' + gaps_text(shown);
    return text;
}

}  // namespace viewer
