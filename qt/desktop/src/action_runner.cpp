// SPDX-License-Identifier: GPL-3.0-or-later
// The busy window: inputs off, wait cursor, a delayed progress dialog with
// Cancel, and after the exchange its outcome handed over or why there is none told.
#include "desktop/action_runner.hpp"

#include <QApplication>
#include <utility>

namespace desktop {

std::filesystem::path start_folder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::filesystem::path{} : folder;
}

action_runner::action_runner(QWidget* window, port_runner& port)
    : window_(window),
      port_(port),
      progress_(window, [this](QProgressDialog& dialog) { paint_progress(dialog); }, [this] { cancel(); }) {
    port_.on_progress([this](int done, int total) { update_progress(done, total); });
    port_.on_settling([this](bool settling) {
        settling_ = settling;
        progress_.changed();
    });
}

action_runner::~action_runner() = default;

bool action_runner::begin(QWidget* screen, const QString& title) {
    // A closed port is tried all the same: its failure returns the window to where a port is chosen.
    if (busy_) return false;
    busy_ = true;
    abandoned_ = false;
    screen_ = screen;
    done_ = total_ = 0;
    settling_ = false;
    focus_before_ = window_->focusWidget();  // the window's, active or not
    if (screen_) screen_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress_.start(title);
    return true;
}

void action_runner::start_or_wait(std::function<void()> start) {
    if (port_.busy()) waiting_ = std::move(start);
    else start();
}

void action_runner::background_ended(const std::optional<std::string>& lost_reason) {
    std::function<void()> next = std::exchange(waiting_, {});
    if (!lost_reason) {
        if (next) next();
        return;
    }
    // The action that waited cannot run: the port is gone, which is told once.
    if (next) {
        end_exchange();
        end_busy();
    }
    tell_lost(*lost_reason);
}

bool action_runner::end_exchange() {
    progress_.stop();
    QApplication::restoreOverrideCursor();
    if (abandoned_) {
        busy_ = false;
        return false;
    }
    return true;
}

void action_runner::end_without_outcome(const stopped& why) {
    if (const auto* lost = std::get_if<connection_lost>(&why)) {
        end_busy();
        tell_lost(lost_while_busy_.empty() ? lost->reason : std::exchange(lost_while_busy_, {}));
        return;
    }
    if (const auto* r = std::get_if<refused>(&why)) {
        show_box(window_, ardfunc::box_kind::error, "Error", QString::fromStdString(r->reason));
    } else if (const auto* fault = std::get_if<internal_error>(&why)) {
        show_box(window_, ardfunc::box_kind::error, internal_error_title,
                 internal_error_text + QString::fromStdString(fault->what));
    }
    end_action();  // a cancelled exchange shows nothing
}

void action_runner::end_busy() {
    if (screen_) screen_->setEnabled(true);
    busy_ = false;
}

void action_runner::end_action() {
    end_busy();
    if (!lost_while_busy_.empty()) tell_lost(std::exchange(lost_while_busy_, {}));
    restore_focus();
}

void action_runner::restore_focus() {
    // Not where the window went on since (a screen that replaced this one).
    QWidget* had_focus = std::exchange(focus_before_, nullptr);
    if (had_focus != nullptr && had_focus->isVisible() && had_focus->isEnabled()) had_focus->setFocus(Qt::OtherFocusReason);
}

void action_runner::on_connection_lost(std::function<void(const std::string&)> handler) {
    connection_lost_ = std::move(handler);
    port_.on_connection_lost([this](const std::string& reason) {
        if (busy_) {
            if (lost_while_busy_.empty()) lost_while_busy_ = reason;
            return;
        }
        tell_lost(reason);
    });
}

void action_runner::tell_lost(const std::string& reason) {
    if (connection_lost_) connection_lost_(reason);
}

void action_runner::update_progress(int done, int total) {
    done_ = done;
    total_ = total;
    progress_.changed();
}

void action_runner::paint_progress(QProgressDialog& dialog) const {
    const int done = done_, total = total_;
    if (settling_) {
        dialog.setRange(0, 1);
        dialog.setValue(0);
        dialog.setLabelText(settling_text);
    } else if (total > 0) {
        dialog.setMaximum(total);
        dialog.setValue(done);
        dialog.setLabelText(QString("Fetching history record %1 of %2").arg(done).arg(total));
    } else {
        // Nothing to count. Not Qt's busy indicator: its animation would
        // cost more CPU than the whole wait.
        dialog.setRange(0, 1);
        dialog.setValue(0);
        dialog.setLabelText("Waiting for the unit...");
    }
}

void action_runner::cancel() {
    if (!busy_) return;
    if (waiting_) {
        // It never started: nothing to stop on the line.
        waiting_ = {};
        end_exchange();
        end_action();
        return;
    }
    if (QProgressDialog* dialog = progress_.dialog()) dialog->setLabelText("Cancelling...");
    port_.cancel();
}

void action_runner::abandon() {
    abandoned_ = true;
    if (waiting_) {
        waiting_ = {};
        end_exchange();
    }
    port_.cancel();
}

}  // namespace desktop
