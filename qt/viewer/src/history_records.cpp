// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the logs on show and the texts about them.
#include "viewer/history_records.hpp"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <map>

#include "ardfunc/calendar.hpp"
#include "ardfunc/history_file.hpp"
#include "ardfunc/protocol.hpp"
#include "file_names/file_names.hpp"

namespace viewer {

using ardfunc::history_entry;
using ardfunc::history_event;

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

bool record_filter::accepts(const history_entry& e) const {
    return (!event || e.event == *event) && (!unit || unit_of(e) == unit);
}

namespace {

QString file_name(const ardfunc::loaded_log& log) {
    return file_names::to_qstring(log.path.filename());
}

QString float_text(double v) { return QString::fromStdString(ardfunc::history_float_text(v)); }

}  // namespace

namespace {

// Milliseconds since the epoch of a local date and time. The time zone is
// asked twice a day of the history instead of once a record (each question
// costs a look at the zone file), and every hour only on a day whose offset
// changes.
class local_clock {
public:
    qint64 msecs(const ardfunc::stamp_date_time& when) {
        const QDate date(when.year, when.month, when.day);
        const qint64 day = date.toJulianDay() - epoch_day_;
        auto it = day_offsets_.find(day);
        if (it == day_offsets_.end()) {
            const qint64 at_start = offset(date, 0), at_end = offset(date, 23);
            it = day_offsets_.emplace(day, at_start == at_end ? at_start : changing_day).first;
        }
        const qint64 utc_offset = it->second != changing_day ? it->second : offset(date, when.hour);
        return ((day * 24 + when.hour) * 60 + when.minute) * 60'000 - utc_offset;
    }

private:
    static constexpr qint64 changing_day = -1;  // no zone is 1 ms off UTC
    static qint64 offset(QDate date, int hour) { return qint64(QDateTime(date, QTime(hour, 0)).offsetFromUtc()) * 1000; }

    const qint64 epoch_day_ = QDate(1970, 1, 1).toJulianDay();
    std::map<qint64, qint64> day_offsets_;
};

}  // namespace

history_on_show arrange_logs(std::vector<ardfunc::loaded_log> logs) {
    local_clock clock;
    auto local_msecs = [&clock](const ardfunc::stamp_date_time& when) { return clock.msecs(when); };
    std::stable_sort(logs.begin(), logs.end(), [](const auto& a, const auto& b) {
        const QString fa = file_name(a), fb = file_name(b);
        return fa != fb ? fa < fb : a.path < b.path;
    });
    history_on_show shown;
    shown.logs = std::move(logs);
    std::size_t count = 0;
    for (const auto& log : shown.logs) count += log.contents.entries.size();
    shown.records.reserve(count);
    shown.dated = count > 0;
    for (std::size_t l = 0; l < shown.logs.size(); ++l) {
        for (const history_entry& e : shown.logs[l].contents.entries) {
            viewer_record r{static_cast<int>(l), &e, static_cast<double>(shown.records.size() + 1)};
            shown.records.push_back(r);
            if (shown.dated) {
                const auto when = ardfunc::stamp_as_date(e.stamp);
                if (!when) {
                    shown.dated = false;
                    continue;
                }
                shown.records.back().x = static_cast<double>(local_msecs(*when));
            }
        }
    }
    if (!shown.dated) {
        for (std::size_t i = 0; i < shown.records.size(); ++i) shown.records[i].x = static_cast<double>(i + 1);
    }
    return shown;
}

QString stamp_text(const history_entry& e) {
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
    const history_entry& e = *r.entry;
    const auto unit = unit_of(e);
    QString text = QString("%1 #%2, %3: %4")
                       .arg(file_name(shown.logs[static_cast<std::size_t>(r.log)]))
                       .arg(e.number)
                       .arg(stamp_text(e), event_text(e.event));
    if (unit) text += " " + unit_text(*unit);
    const QString values = values_text(e);
    return values.isEmpty() ? text : text + ", " + values;
}

QString summary_text(const history_on_show& shown) {
    if (shown.logs.empty()) return "No log open. File → Open, or drop logs here.";
    std::map<history_event, int> per_event;
    std::map<int, long long> water_per_pod;
    for (const viewer_record& r : shown.records) {
        ++per_event[r.entry->event];
        if (r.entry->event == history_event::watered) water_per_pod[r.entry->pod] += r.entry->water_ml;
    }
    QStringList parts;
    parts << QString("%1 records in %2 log%3").arg(shown.records.size()).arg(shown.logs.size())
                 .arg(shown.logs.size() == 1 ? "" : "s");
    QStringList events;
    for (const auto& [event, n] : per_event) {
        events << QString("%1 %2").arg(n).arg(event_text(event));
    }
    if (!events.isEmpty()) parts << events.join(", ");
    QStringList water;
    for (const auto& [pod, ml] : water_per_pod) water << QString("%1 %2 mL").arg(unit_text({unit_ref::pod, pod})).arg(ml);
    if (!water.isEmpty()) parts << "water: " + water.join(", ");
    if (!shown.records.empty()) {
        auto first = shown.records.begin(), last = shown.records.end() - 1;
        if (shown.dated) {
            std::tie(first, last) = std::minmax_element(
                shown.records.begin(), shown.records.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
        }
        parts << QString("from %1 to %2").arg(stamp_text(*first->entry), stamp_text(*last->entry));
    }
    QStringList unread;
    for (const auto& log : shown.logs) {
        if (!log.read_error.empty() || log.contents.unreadable_lines.empty()) continue;
        unread << file_name(log) + ": " + QString::fromStdString(log.contents.unreadable_lines.text());
    }
    parts << (unread.isEmpty() ? QString("every line read") : unread.join("; "));
    return parts.join(" · ");
}

}  // namespace viewer
