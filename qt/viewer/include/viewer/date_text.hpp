// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the viewer writes a moment, wherever it shows one: the table,
// the summary, tooltips, titles, gaps; the charts' time axis writes it so too.
#pragma once

#include <QString>

#include "ardfunc/calendar.hpp"
#include "charts/date_text.hpp"

namespace viewer {

using charts::date_form;
using charts::date_text;

// A log's time stamp that reads as a date, as the unit's clock wrote it.
QString date_text(const ardfunc::stamp_date_time& when, date_form form = date_form::full);

}  // namespace viewer
