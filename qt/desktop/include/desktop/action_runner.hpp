// One exchange at a time from a window: the screen's inputs disabled and a
// wait cursor while it runs, a progress dialog with Cancel after half a
// second, and the outcome presented once the exchange has ended. Any library
// operation (acknowledged command, query, dump) runs through it.
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "ardfunc/history_dump.hpp"
#include "ardfunc/report.hpp"
#include "desktop/message_presenter.hpp"
#include "desktop/port_runner.hpp"

namespace desktop {

class action_runner {
public:
    // `window` parents the progress dialog and the boxes.
    action_runner(QWidget* window, port_runner& port);
    ~action_runner();

    // An exchange with a progress callback (a dump's records); others ignore it.
    template <typename Outcome>
    using exchange = std::function<Outcome(ardfunc::ser_com&, const ardfunc::dump_progress&)>;

    // Runs `work` with `screen` disabled; `finished` gets the outcome on this
    // thread afterwards. A cancelled exchange calls nothing. A serial failure
    // goes to the handler given to on_connection_lost.
    template <typename Outcome>
    void run(QWidget* screen, const QString& title, exchange<Outcome> work,
             std::function<void(const Outcome&)> finished) {
        auto outcome = std::make_shared<std::optional<Outcome>>();
        start(
            screen, title,
            [outcome, work = std::move(work)](ardfunc::ser_com& port, const ardfunc::dump_progress& progress) {
                *outcome = work(port, progress);
            },
            [outcome, finished = std::move(finished)] {
                if (*outcome) finished(**outcome);
            });
    }

    // The same, with the outcome's messages presented in their order.
    template <typename Outcome>
    void run_and_report(QWidget* screen, const QString& title, exchange<Outcome> work) {
        run<Outcome>(screen, title, std::move(work), [this](const Outcome& o) { present(window_, ardfunc::report(o)); });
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
    QProgressDialog* progress_dialog() const { return dialog_; }

private:
    void start(QWidget* screen, const QString& title,
               std::function<void(ardfunc::ser_com&, const ardfunc::dump_progress&)> work,
               std::function<void()> finished);
    void show_progress();
    void update_progress(int done, int total);
    void paint_progress();
    void end_busy();
    void end_action();

    QWidget* window_;
    port_runner& port_;
    bool busy_ = false;
    bool abandoned_ = false;
    QPointer<QWidget> screen_;
    QString title_;
    QTimer show_timer_;
    QTimer paint_timer_;  // a repaint held back until the interval is over
    std::chrono::steady_clock::time_point last_paint_;
    QPointer<QProgressDialog> dialog_;
    int done_ = 0, total_ = 0;
    void tell_lost(const std::string& reason);

    std::function<void(const std::string&)> connection_lost_;
    std::string lost_while_busy_;  // an idle failure that came while an action ran
};

}  // namespace desktop
