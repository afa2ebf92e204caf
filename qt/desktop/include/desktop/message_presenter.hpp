// SPDX-License-Identifier: GPL-3.0-or-later
// Shows messages as modal boxes, one after another, in the order given.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "ardfunc/history_dump.hpp"
#include "ardfunc/report.hpp"

namespace desktop {

// A modal box with `parent` as its window; returns once the user closed it.
// The arrow cursor shows while it is open, whatever an action set.
void show_box(QWidget* parent, ardfunc::box_kind kind, const QString& title, const QString& text,
              const QString& informative = {});

// How a unit that did not answer is told: as the reply reader's "Warring"
// "no response" box and then the operation's own (the boxes slave-config's
// users know), or in one box, the operation's own, that says what happened.
enum class silence_told { as_two_boxes, in_one_box };

// For a silent unit in one box: the operation's box with the explanation
// after its text, or, where the reader's warning is the only message (a
// query), a "No reply" box. Other messages pass unchanged.
std::vector<ardfunc::message> silence_in_one_box(std::vector<ardfunc::message> messages);
inline const QString silent_unit_text =
    "The unit did not answer. Check that it is plugged in and switched on, then try again.";
inline const QString silent_unit_title = "No reply";

// Where a unit did not answer the first exchange right after its port opened,
// the one line that points to the cure, below the first box's text.
inline const QString wait_after_opening_hint =
    "It did not answer right after the port opened: a unit that restarts when its port opens needs time to start "
    "(Connection → Wait after opening).";
// While one lives (an action's outcome being presented), present() adds that
// line to the boxes of a unit that did not answer, when `right_after` says the
// exchange was the first right after the port opened. The GUI thread's only.
class right_after_opening {
public:
    explicit right_after_opening(bool right_after);
    ~right_after_opening();
    right_after_opening(const right_after_opening&) = delete;
    right_after_opening& operator=(const right_after_opening&) = delete;

private:
    bool previous_;
};

// Each message as its box: information, warning or error; its details as the
// box's informative text.
void present(QWidget* parent, const std::vector<ardfunc::message>& messages,
             silence_told silence = silence_told::as_two_boxes);

// A dump's boxes. The success box keeps its title and text and adds, after
// its details (a history found empty names the unit's position), the log's
// full path, and, when `show_log` is given, a "Show" button that calls it with
// that path: the log is what the user wants to look at next.
void present_dump(QWidget* parent, const ardfunc::dump_outcome& outcome,
                  const std::function<void(const QString& log_path)>& show_log = {},
                  silence_told silence = silence_told::as_two_boxes);

}  // namespace desktop
