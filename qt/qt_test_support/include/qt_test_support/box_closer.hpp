// SPDX-License-Identifier: GPL-3.0-or-later
// Closes each modal message box of a widget test as a user would, remembering what it said.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <utility>
#include <vector>

namespace qt_test_support {

struct seen_box {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QString informative;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;  // what Enter presses
};

// Looks for a modal box every 10 ms from its construction on; a box opened from
// a click is modal, so the look runs from inside the box's own event loop.
class box_closer {
public:
    box_closer();

    // Each box seen, in the order they showed.
    std::vector<seen_box> seen;
    // The button pressed: one with this text where the box has it, else OK,
    // else (a question) `answer`.
    QString press;
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    std::vector<std::pair<QString, QString>> titles_and_texts() const;

    // A box left open, for what happens meanwhile.
    void pause();
    void resume();

private:
    QTimer timer_;
};

}  // namespace qt_test_support
