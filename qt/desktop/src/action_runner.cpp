// The busy window: inputs off, wait cursor, a delayed progress dialog with
// Cancel, and after the exchange its outcome handed over or why there is none told.
#include "desktop/action_runner.hpp"

#include <QApplication>
#include <utility>

namespace desktop {

namespace {
// Quick exchanges end before anything flashes up.
constexpr int progress_delay_ms = 500;
// Painting every record of a fast dump would cost more than fetching it.
constexpr auto paint_interval = std::chrono::milliseconds(40);
}  // namespace

std::filesystem::path start_folder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::filesystem::path{} : folder;
}

action_runner::action_runner(QWidget* window, port_runner& port) : window_(window), port_(port) {
    show_timer_.setSingleShot(true);
    show_timer_.setInterval(progress_delay_ms);
    QObject::connect(&show_timer_, &QTimer::timeout, window_, [this] { show_progress(); });
    paint_timer_.setSingleShot(true);
    QObject::connect(&paint_timer_, &QTimer::timeout, window_, [this] { paint_progress(); });
    port_.on_progress([this](int done, int total) { update_progress(done, total); });
}

action_runner::~action_runner() {
    if (dialog_) delete dialog_;
}

bool action_runner::begin(QWidget* screen, const QString& title) {
    // A closed port is tried all the same: its failure returns the window to where a port is chosen.
    if (busy_) return false;
    busy_ = true;
    abandoned_ = false;
    screen_ = screen;
    title_ = title;
    done_ = total_ = 0;
    focus_before_ = window_->focusWidget();  // the window's, active or not
    if (screen_) screen_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    show_timer_.start();
    return true;
}

bool action_runner::end_exchange() {
    show_timer_.stop();
    paint_timer_.stop();
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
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

void action_runner::show_progress() {
    if (!busy_ || dialog_) return;
    // Not modal: a modal dialog's setValue would pump events, and the
    // screen's inputs are off anyway.
    dialog_ = new QProgressDialog(window_);
    dialog_->setWindowTitle(title_);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    QObject::connect(dialog_, &QProgressDialog::canceled, window_, [this] { cancel(); });
    paint_progress();
    dialog_->show();
}

void action_runner::update_progress(int done, int total) {
    done_ = done;
    total_ = total;
    if (!dialog_ || paint_timer_.isActive()) return;
    const auto since = std::chrono::steady_clock::now() - last_paint_;
    if (since >= paint_interval) {
        paint_progress();
    } else {
        paint_timer_.start(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(paint_interval - since).count()) + 1);
    }
}

void action_runner::paint_progress() {
    if (!dialog_) return;
    last_paint_ = std::chrono::steady_clock::now();
    const int done = done_, total = total_;
    if (total > 0) {
        dialog_->setMaximum(total);
        dialog_->setValue(done);
        dialog_->setLabelText(QString("Fetching history record %1 of %2").arg(done).arg(total));
    } else {
        // Nothing to count. Not Qt's busy indicator: its animation would
        // cost more CPU than the whole wait.
        dialog_->setRange(0, 1);
        dialog_->setValue(0);
        dialog_->setLabelText("Waiting for the unit...");
    }
}

void action_runner::cancel() {
    if (!busy_) return;
    if (dialog_) dialog_->setLabelText("Cancelling...");
    port_.cancel();
}

void action_runner::abandon() {
    abandoned_ = true;
    port_.cancel();
}

}  // namespace desktop
