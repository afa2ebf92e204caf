// SPDX-License-Identifier: GPL-3.0-or-later
// One exchange at a time from a window: the screen's inputs disabled and a
// wait cursor while it runs, a progress dialog with Cancel after half a
// second, and the outcome handed over once the exchange has ended. Any library
// operation (acknowledged command, query, dump) runs through it.
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "ardfunc/history_dump.hpp"
#include "ardfunc/report.hpp"
#include "desktop/message_presenter.hpp"
#include "desktop/port_runner.hpp"
#include "progress/delayed_progress.hpp"

namespace desktop {

// The one box for an exchange that threw what neither the port nor the
// library throws: a fault of ours, told with its text.
inline const QString internal_error_title = "Error";
inline const QString internal_error_text = "Internal error: ";  // then what() of the exception
// The progress dialog's words while an exchange waits out the settle time
// after the port opened (a board that restarts when the port opens).
inline const QString settling_text = "Waiting for the unit to start...";

// The working folder as it is now, taken once by a window at its start: the
// folder its dumps write their logs into, whatever the process's working
// folder becomes later. Empty (the working folder of the moment) when the
// system cannot tell it.
std::filesystem::path start_folder();

class action_runner {
public:
    // `window` parents the progress dialog and the boxes.
    action_runner(QWidget* window, port_runner& port);
    ~action_runner();

    template <typename Outcome>
    using exchange = port_runner::exchange<Outcome>;
    template <typename Outcome>
    using exchange_with_progress = port_runner::exchange_with_progress<Outcome>;

    // Runs `work` with `screen` disabled; `finished` gets the outcome on this
    // thread afterwards. Once it and its boxes are done, the keyboard focus is
    // back on the widget that had it (the button pressed), if it still shows. Without an outcome `finished` is not called: a
    // cancelled exchange shows nothing, a refused value its "Error" box, any
    // other exception an "Error" box "Internal error: ...", and a serial
    // failure goes to the handler given to on_connection_lost.
    // While a background exchange runs, the action waits for it (its screen
    // disabled already), then runs.
    template <typename Outcome>
    void run(QWidget* screen, const QString& title, exchange<Outcome> work,
             std::function<void(const Outcome&)> finished) {
        if (!begin(screen, title)) return;
        start_or_wait([this, work = std::move(work), finished = std::move(finished)]() mutable {
            port_.run<Outcome>(std::move(work), ended_handler(std::move(finished)));
        });
    }

    // The same for a dump: `work` gets a sink for its count, which the
    // progress dialog shows.
    template <typename Outcome>
    void run_with_progress(QWidget* screen, const QString& title, exchange_with_progress<Outcome> work,
                           std::function<void(const Outcome&)> finished) {
        if (!begin(screen, title)) return;
        start_or_wait([this, work = std::move(work), finished = std::move(finished)]() mutable {
            port_.run_with_progress<Outcome>(std::move(work), ended_handler(std::move(finished)));
        });
    }

    // An exchange the user did not start (a watch's poll): no disabled
    // screen, cursor, dialog or box. `done` gets how it ended; a lost
    // connection then also goes to the on_connection_lost handler, once.
    // False, running nothing, while an action or another exchange runs.
    template <typename Outcome>
    bool run_in_background(exchange<Outcome> work, std::function<void(const ended<Outcome>&)> done) {
        if (busy_ || port_.busy()) return false;
        port_.run<Outcome>(std::move(work), [this, done = std::move(done)](const ended<Outcome>& end) {
            done(end);
            const auto* why = std::get_if<stopped>(&end);
            const auto* lost = why != nullptr ? std::get_if<connection_lost>(why) : nullptr;
            background_ended(lost != nullptr ? std::optional<std::string>(lost->reason) : std::nullopt);
        });
        return true;
    }
    // An action waits for a background exchange to end.
    bool waiting() const { return static_cast<bool>(waiting_); }

    // Runs, then presents the outcome's messages in their order.
    template <typename Outcome>
    void run_and_report(QWidget* screen, const QString& title, exchange<Outcome> work,
                        silence_told silence = silence_told::as_two_boxes) {
        run<Outcome>(screen, title, std::move(work),
                     [this, silence](const Outcome& o) { present(window_, ardfunc::report(o), silence); });
    }

    bool busy() const { return busy_; }
    // The Cancel button's action; also for a window that closes mid-action,
    // after which nothing is presented any more.
    void cancel();
    void abandon();

    // The port is gone, whether it failed during an exchange or while idle: the
    // handler runs once, with the port closed already. A failure that comes
    // while an action's boxes are open is told once the action is over.
    void on_connection_lost(std::function<void(const std::string&)> handler);

    // Exposed for tests and benchmarks.
    QProgressDialog* progress_dialog() const { return progress_.dialog(); }

private:
    // False, doing nothing, while an action runs.
    bool begin(QWidget* screen, const QString& title);
    // Starts the action's exchange now, or once the background exchange has ended.
    void start_or_wait(std::function<void()> start);
    // Starts the action that waited, or drops it when the port was lost.
    void background_ended(const std::optional<std::string>& lost_reason);
    template <typename Outcome>
    std::function<void(const ended<Outcome>&)> ended_handler(std::function<void(const Outcome&)> finished) {
        return [this, finished = std::move(finished)](const ended<Outcome>& end) {
            if (!end_exchange()) return;
            if (const Outcome* outcome = std::get_if<Outcome>(&end)) {
                const right_after_opening first(port_.last_right_after_opening());
                finished(*outcome);
                end_action();
            } else {
                end_without_outcome(std::get<stopped>(end));
            }
        };
    }
    // The progress dialog and the wait cursor gone; false when the window
    // abandoned the action, which then is over.
    bool end_exchange();
    void end_without_outcome(const stopped& why);
    void update_progress(int done, int total);
    void paint_progress(QProgressDialog& dialog) const;
    void end_busy();
    void end_action();
    void restore_focus();

    QWidget* window_;
    port_runner& port_;
    bool busy_ = false;
    bool abandoned_ = false;
    QPointer<QWidget> screen_;
    // Disabling the screen moves the focus on; it goes back here when the action is over.
    QPointer<QWidget> focus_before_;
    progress::delayed_progress progress_;
    int done_ = 0, total_ = 0;
    bool settling_ = false;
    void tell_lost(const std::string& reason);

    std::function<void()> waiting_;  // an action's exchange, waiting for a background one
    std::function<void(const std::string&)> connection_lost_;
    std::string lost_while_busy_;  // an idle failure that came while an action ran
};

}  // namespace desktop
