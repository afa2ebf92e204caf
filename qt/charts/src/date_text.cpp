// SPDX-License-Identifier: GPL-3.0-or-later
// The one form of a moment.
#include "charts/date_text.hpp"

#include <QDateTime>

namespace charts {

namespace {

// Writes a moment as text, its day, hour, minute and second padded to two digits and its month in
// fixed English whatever the locale. The overload for milliseconds splits the count into calendar
// fields in the system's local time and hands them to the other, so both share one set of forms.
QString two_digits(int n) { return QString::number(n).rightJustified(2, '0'); }

}  // namespace

QString date_text(const moment& m, date_form form) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A month outside 1 to 12 becomes "?" and never indexes the array; month 3 reads months[2],
    // "Mar".
    const QString day = two_digits(m.day) + ' ' + (m.month >= 1 && m.month <= 12 ? months[m.month - 1] : "?");
    const QString year = QString::number(m.year);
    const QString time = two_digits(m.hour) + ':' + two_digits(m.minute);
    const QString seconds = ':' + two_digits(m.second);
    switch (form) {
        case date_form::full: return day + ' ' + year + ' ' + time;
        case date_form::without_year: return day + ' ' + time;
        case date_form::without_year_with_seconds: return day + ' ' + time + seconds;
        case date_form::day: return day + ' ' + year;
        case date_form::day_without_year: return day;
        case date_form::time: return time;
        case date_form::time_with_seconds: return time + seconds;
    }
    // Reached only by a form that none of the cases names.
    return {};
}

QString date_text(double ms_since_epoch, date_form form) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms_since_epoch));
    const QDate d = at.date();
    const QTime t = at.time();
    return date_text(moment{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}, form);
}

}  // namespace charts
