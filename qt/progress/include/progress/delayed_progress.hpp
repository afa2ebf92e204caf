// SPDX-License-Identifier: GPL-3.0-or-later
// The progress dialog of work that may take long: it shows itself only after
// half a second, so that quick work ends before anything flashes up, and is
// repainted at most every 40 ms, since painting every step of fast work costs
// more than the work.
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>

namespace progress {

class delayed_progress {
public:
    // `window` parents the dialog; `paint` writes the latest count into it;
    // `cancelled` runs on its Cancel button or Escape.
    delayed_progress(QWidget* window, std::function<void(QProgressDialog&)> paint, std::function<void()> cancelled);
    ~delayed_progress();
    delayed_progress(const delayed_progress&) = delete;
    delayed_progress& operator=(const delayed_progress&) = delete;

    // Work began: the dialog, titled so, comes once the delay is over.
    void start(const QString& title);
    // The count changed: painted now, or once the interval is over.
    void changed();
    // The work is over: no dialog any more.
    void stop();

    // The dialog while it is on show, else null.
    QProgressDialog* dialog() const { return dialog_; }

private:
    void show();
    void paint();

    QWidget* window_;
    std::function<void(QProgressDialog&)> paint_;
    std::function<void()> cancelled_;
    QString title_;
    bool running_ = false;
    QTimer show_timer_;
    QTimer paint_timer_;  // a repaint held back until the interval is over
    std::chrono::steady_clock::time_point last_paint_;
    QPointer<QProgressDialog> dialog_;
};

}  // namespace progress
