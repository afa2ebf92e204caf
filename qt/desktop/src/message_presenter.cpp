// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes for outcomes.
#include "desktop/message_presenter.hpp"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>

#include "file_names/file_names.hpp"

namespace desktop {

void show_box(QWidget* parent, ardfunc::box_kind kind, const QString& title, const QString& text,
              const QString& informative) {
    // Whatever is neither information nor warning gets the critical icon.
    const QMessageBox::Icon icon = kind == ardfunc::box_kind::information ? QMessageBox::Information
                                   : kind == ardfunc::box_kind::warning   ? QMessageBox::Warning
                                                                          : QMessageBox::Critical;
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    // The arrow is pushed only over an existing override cursor and popped under the same
    // condition, so the cursor stack ends as it began.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy) QApplication::restoreOverrideCursor();
}

// Looks only at the first message. Silence alone becomes a single warning; silence followed by
// others is removed and its explanation added to the next one, so two messages become one box. Any
// other list comes back unchanged.
std::vector<ardfunc::message> silence_in_one_box(std::vector<ardfunc::message> messages) {
    namespace texts = ardfunc::protocol::texts;
    const auto silent = [](const ardfunc::message& m) {
        return m.title == texts::reader_title && m.text == texts::no_response;
    };
    if (messages.empty() || !silent(messages.front())) return messages;
    if (messages.size() == 1) {
        return {{ardfunc::box_kind::warning, silent_unit_title.toStdString(), silent_unit_text.toStdString()}};
    }
    messages.erase(messages.begin());
    // After the erase, front() is the message that followed the silence; the size check above
    // guarantees there is one.
    messages.front().text += "\n\n" + silent_unit_text.toStdString();
    return messages;
}

namespace {

// Shared by all calls of present(). It is a plain variable without a lock, so it and the
// right_after_opening objects belong on one thread.
bool presenting_right_after_opening = false;

bool unit_was_silent(const std::vector<ardfunc::message>& messages) {
    namespace texts = ardfunc::protocol::texts;
    return !messages.empty() && messages.front().title == texts::reader_title &&
           messages.front().text == texts::no_response;
}

}  // namespace

// Sets the flag for the lifetime of the object and keeps the earlier value, so scopes can nest as
// long as they end in reverse order.
right_after_opening::right_after_opening(bool right_after) : previous_(presenting_right_after_opening) {
    presenting_right_after_opening = right_after;
}

right_after_opening::~right_after_opening() { presenting_right_after_opening = previous_; }

void present(QWidget* parent, const std::vector<ardfunc::message>& given, silence_told silence) {
    std::vector<ardfunc::message> messages = silence == silence_told::in_one_box ? silence_in_one_box(given) : given;
    // Silence is looked for in the messages as given, because silence_in_one_box() may already
    // have replaced the title and text it is recognised by. The hint goes into the first box that
    // will be shown.
    if (presenting_right_after_opening && unit_was_silent(given) && !messages.empty()) {
        std::string& details = messages.front().details;
        details += (details.empty() ? "" : "\n\n") + wait_after_opening_hint.toStdString();
        presenting_right_after_opening = false;  // said once
    }
    // Each box is modal, so the next appears only when the one before is closed.
    for (const ardfunc::message& m : messages) {
        show_box(parent, m.kind, QString::fromStdString(m.title), QString::fromStdString(m.text),
                 QString::fromStdString(m.details));
    }
}

// Shows a successful dump's last message in a box of its own, with the log's path and perhaps a
// Show button. A dump that did not succeed, or gave no messages, goes through present() like any
// other outcome.
void present_dump(QWidget* parent, const ardfunc::dump_outcome& outcome,
                  const std::function<void(const QString& log_path)>& show_log, silence_told silence) {
    std::vector<ardfunc::message> messages = ardfunc::report(outcome);
    if (!outcome.dumped() || messages.empty()) {
        present(parent, messages, silence);
        return;
    }
    // The last message is taken as the success; those before it are shown first, in their order.
    const ardfunc::message success = messages.back();
    messages.pop_back();
    present(parent, messages);
    // Made absolute and free of "." and ".." parts, so a log given relative to the current folder
    // can be found from the text. The same string goes to show_log.
    const QString path = QDir::toNativeSeparators(file_names::to_qstring(std::filesystem::absolute(outcome.log).lexically_normal()));
    QMessageBox box(QMessageBox::Information, QString::fromStdString(success.title),
                    QString::fromStdString(success.text), QMessageBox::Ok, parent);
    // What the success says more (a history found empty names its position), then where the log is.
    box.setInformativeText(success.details.empty() ? path : QString::fromStdString(success.details) + "\n\n" + path);
    // Without a callback there is no Show button and the pointer stays null, which the check after
    // the box relies on. OK is the default, so Enter closes the box without opening the log.
    QPushButton* show = show_log ? box.addButton("Show", QMessageBox::ActionRole) : nullptr;
    box.setDefaultButton(QMessageBox::Ok);
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    // Runs after the box has closed and the cursor is restored, so whatever the callback opens
    // does not compete with a modal box.
    if (show != nullptr && box.clickedButton() == show) show_log(path);
}

}  // namespace desktop
