// SPDX-License-Identifier: GPL-3.0-or-later
// The log folder checked before a dump, and a fetched history saved elsewhere when its folder refused it.
#include "desktop/dump_saving.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace desktop {

namespace {

// A warning that offers another folder; true when the user asks for one.
bool offer_another_folder(QWidget* parent, const QString& title, const QString& text, const QString& informative) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Cancel, parent);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    QPushButton* choose = box.addButton(choose_folder_text, QMessageBox::AcceptRole);
    box.setDefaultButton(choose);
    // A wait cursor set by a running action would also cover the box. Override cursors stack, so
    // the arrow is pushed over it and popped exactly once afterwards, which brings the wait cursor
    // back.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    return box.clickedButton() == choose;
}

}  // namespace

// An empty answer from prepare() means the folder is ready. Otherwise the result is whether the
// user went on to choose another; Cancel in either step returns false.
bool ready_to_write_logs(QWidget* parent, window_basics::log_folder& logs) {
    const QString why = logs.prepare();
    if (why.isEmpty()) return true;
    if (!offer_another_folder(parent, "Error", window_basics::cannot_write_text(logs.path(), why),
                              "Nothing was fetched. Choose a folder you may write in, or Cancel.")) {
        return false;
    }
    return logs.ask_for_another(parent);
}

// The outcome is taken by value because the loop rewrites it. Backing out of either question
// returns at once, with nothing further shown.
void present_dump_into(QWidget* parent, ardfunc::dump_outcome outcome, window_basics::log_folder& logs,
                       const std::function<void(const QString& log_path)>& show_log, silence_told silence) {
    while (outcome.result == ardfunc::dump_result::log_not_written) {
        const QString text = unsaved_history_text.arg(outcome.records.size()).arg(QString::fromStdString(outcome.write_error));
        if (!offer_another_folder(parent, unsaved_history_title, text, unsaved_history_offer)) return;
        if (!logs.ask_for_another(parent)) return;
        // Saves the records still held in the outcome, so trying another folder does not fetch the
        // history again.
        const ardfunc::saved_log saved = ardfunc::save_history(outcome.records, logs.path());
        if (saved.saved()) {
            // Turns the outcome into an ordinary success: the loop ends and present_dump() reports
            // the new path.
            outcome.result = ardfunc::dump_result::dumped;
            outcome.log = saved.path;
            outcome.write_error.clear();
        } else {
            // The result stays log_not_written, so the question comes again, now with the error of
            // this folder.
            outcome.write_error = saved.write_error;
        }
    }
    present_dump(parent, outcome, show_log, silence);
}

}  // namespace desktop
