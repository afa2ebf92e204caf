// SPDX-License-Identifier: GPL-3.0-or-later
// A log's time stamp in the one form of a moment.
#include "viewer/date_text.hpp"

namespace viewer {

QString date_text(const ardfunc::stamp_date_time& when, date_form form) {
    return charts::date_text(charts::moment{when.year, when.month, when.day, when.hour, when.minute, 0}, form);
}

}  // namespace viewer
