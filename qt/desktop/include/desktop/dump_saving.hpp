// SPDX-License-Identifier: GPL-3.0-or-later
// A dump's log and its folder, for every window that dumps: the folder checked
// before anything is fetched, and a fetched history never thrown away because
// its log could not be written there.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "ardfunc/history_dump.hpp"
#include "desktop/message_presenter.hpp"
#include "window_basics/log_folder.hpp"

namespace desktop {

inline const QString choose_folder_text = "Choose another folder…";
inline const QString unsaved_history_title = "Log not written";
// %1: the records fetched; %2: "NAME: REASON" of the failed write.
inline const QString unsaved_history_text = "The history was fetched (%1 records), but its log could not be written: %2.";
inline const QString unsaved_history_offer = "Choose another folder to write it into. Cancel drops the history.";

// Before a dump fetches anything: true when a file can be made in the log
// folder (Documents' "Plant watering logs" made first when it is that one).
// Otherwise the box "Can't write in FOLDER: REASON" offers another folder:
// true once one that can be written is chosen (it becomes the log folder),
// false on Cancel, and nothing is fetched.
bool ready_to_write_logs(QWidget* parent, window_basics::log_folder& logs);

// The dump's boxes, as present_dump shows them. A history fetched whole whose
// log could not be written is first offered other folders until one takes it
// (that folder then becomes the log folder, and the success box follows), or
// until the user cancels, which alone drops it.
void present_dump_into(QWidget* parent, ardfunc::dump_outcome outcome, window_basics::log_folder& logs,
                       const std::function<void(const QString& log_path)>& show_log = {},
                       silence_told silence = silence_told::as_two_boxes);

}  // namespace desktop
