// SPDX-License-Identifier: GPL-3.0-or-later
// The delayed, throttled progress dialog.
#include "progress/delayed_progress.hpp"

namespace progress {

namespace {
// Quick work ends before anything flashes up.
constexpr int delay_ms = 500;
// Painting every record of a fast dump would cost more than fetching it.
constexpr auto paint_interval = std::chrono::milliseconds(40);
}  // namespace

delayed_progress::delayed_progress(QWidget* window, std::function<void(QProgressDialog&)> paint,
                                   std::function<void()> cancelled)
    : window_(window), paint_(std::move(paint)), cancelled_(std::move(cancelled)) {
    show_timer_.setSingleShot(true);
    show_timer_.setInterval(delay_ms);
    QObject::connect(&show_timer_, &QTimer::timeout, &show_timer_, [this] { show(); });
    paint_timer_.setSingleShot(true);
    QObject::connect(&paint_timer_, &QTimer::timeout, &paint_timer_, [this] { this->paint(); });
}

delayed_progress::~delayed_progress() {
    if (dialog_) delete dialog_;
}

void delayed_progress::start(const QString& title) {
    title_ = title;
    running_ = true;
    show_timer_.start();
}

void delayed_progress::stop() {
    running_ = false;
    show_timer_.stop();
    paint_timer_.stop();
    if (dialog_) {
        dialog_->hide();
        dialog_->deleteLater();
        dialog_ = nullptr;
    }
}

void delayed_progress::show() {
    if (!running_ || dialog_) return;
    // Not modal: a modal dialog's setValue would pump events, and the
    // window's inputs are off anyway.
    dialog_ = new QProgressDialog(window_);
    dialog_->setWindowTitle(title_);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, [this] { cancelled_(); });
    paint();
    dialog_->show();
}

void delayed_progress::changed() {
    if (!dialog_ || paint_timer_.isActive()) return;
    const auto since = std::chrono::steady_clock::now() - last_paint_;
    if (since >= paint_interval) {
        paint();
    } else {
        paint_timer_.start(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(paint_interval - since).count()) + 1);
    }
}

void delayed_progress::paint() {
    if (!dialog_) return;
    last_paint_ = std::chrono::steady_clock::now();
    paint_(*dialog_);
}

}  // namespace progress
