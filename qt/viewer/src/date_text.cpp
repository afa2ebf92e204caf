// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's one form of a moment.
#include "viewer/date_text.hpp"

#include <QDateTime>

namespace viewer {

namespace {

struct moment {
    int year, month, day, hour, minute, second;
};

QString two_digits(int n) { return QString::number(n).rightJustified(2, '0'); }

QString text_of(const moment& m, date_form form) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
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
    return {};
}

}  // namespace

QString date_text(const ardfunc::stamp_date_time& when, date_form form) {
    return text_of({when.year, when.month, when.day, when.hour, when.minute, 0}, form);
}

QString date_text(double ms_since_epoch, date_form form) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms_since_epoch));
    const QDate d = at.date();
    const QTime t = at.time();
    return text_of({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()}, form);
}

}  // namespace viewer
