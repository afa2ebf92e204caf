// SPDX-License-Identifier: GPL-3.0-or-later
// How the windows open the line, remembered between runs: DTR, RTS and the
// time a unit is left to start after opening, and the Connection menu that
// sets them. For boards that restart when the port opens.
#pragma once

#include <QMenu>
#include <QString>
#include <QWidget>

#include "serial/port.hpp"

namespace desktop {

inline const QString connection_menu_title = "&Connection";
inline const QString raise_dtr_text = "Raise &DTR on opening";
inline const QString raise_rts_text = "Raise &RTS on opening";
inline const QString settle_dialog_title = "Wait after opening";

// What the windows open their port with. Read with limits: a value that is
// not one the menu sets is taken as the default (lines raised, no wait).
serial::line_options remembered_line_options();
void remember_line_options(const serial::line_options& line);

// "Wait after opening: 1.5 s…" for the settle time given.
QString settle_action_text(std::chrono::milliseconds settle);

// The Connection menu: DTR and RTS ticked when raised, and the settle time,
// asked in seconds (tenths allowed). Each change is remembered at once and
// used from the next opening of the port; the menu shows what is remembered.
QMenu* connection_menu(QWidget* parent);

}  // namespace desktop
