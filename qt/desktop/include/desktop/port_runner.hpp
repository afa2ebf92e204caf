// SPDX-License-Identifier: GPL-3.0-or-later
// The open port on a worker thread of its own: exchanges run there, one at a
// time, and their ends come back, typed, to the thread that made the runner.
// No widgets here.
#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>

#include "ardfunc/history_dump.hpp"
#include "ardfunc/ser_com.hpp"
#include "serial/port.hpp"

namespace desktop {

// How an exchange can end without its outcome.
struct cancelled {};  // Cancel stopped it at a byte boundary; the port stays usable
struct connection_lost {
    std::string reason;  // the serial layer failed; the port is closed
};
struct refused {
    std::string reason;  // the library refused a value before writing (parameter_out_of_range)
};
struct internal_error {
    std::string what;  // anything else thrown: a fault of ours, not of the unit or the user
};
using stopped = std::variant<cancelled, connection_lost, refused, internal_error>;

// How an exchange ended: its outcome, or why there is none.
template <typename Outcome>
using ended = std::variant<Outcome, stopped>;

class port_runner {
public:
    // Made on the GUI thread; results are delivered there.
    explicit port_runner(std::chrono::milliseconds read_timeout);
    // Cancels what runs, closes the port on its own thread and ends the thread.
    ~port_runner();
    port_runner(const port_runner&) = delete;
    port_runner& operator=(const port_runner&) = delete;

    // Opens `device` on the worker thread, which then owns it. Opening takes
    // about a millisecond, so this waits for it; the settle time, if any, is
    // waited out by the first exchange. Empty on success, else why not.
    std::string open(const std::string& device, long long speed, const serial::line_options& line = {});
    bool is_open() const { return open_; }
    void close();

    template <typename Outcome>
    using exchange = std::function<Outcome(ardfunc::ser_com&)>;
    // An exchange with a count to show (a dump's records).
    template <typename Outcome>
    using exchange_with_progress = std::function<Outcome(ardfunc::ser_com&, const ardfunc::dump_progress&)>;

    // Runs `work` with the port on the worker thread, then `done` here with
    // how it ended. One at a time.
    template <typename Outcome>
    void run(exchange<Outcome> work, std::function<void(const ended<Outcome>&)> done) {
        begin_exchange();
        on_worker([this, work = std::move(work), done = std::move(done)] {
            ended<Outcome> end = attempt(work);
            on_caller([this, done, end = std::move(end)] {
                busy_ = false;
                done(end);
            });
        }, false);
    }
    // The same, `work` given a sink for its count: `on_progress` gets the
    // latest count here, with at most one notice queued at any time however
    // fast the count runs.
    template <typename Outcome>
    void run_with_progress(exchange_with_progress<Outcome> work, std::function<void(const ended<Outcome>&)> done) {
        run<Outcome>(
            [this, work = std::move(work)](ardfunc::ser_com& port) {
                return work(port, [this](int fetched, int total) { report_progress(fetched, total); });
            },
            std::move(done));
    }
    bool busy() const { return busy_; }
    // Whether the exchange that ended last was the first since the port
    // opened, begun within opening_allowance of it: a unit that did not answer
    // it may be a board still starting after its port opened. For its `done`.
    bool last_right_after_opening() const { return last_right_after_opening_; }
    static constexpr std::chrono::seconds opening_allowance{5};
    // From any thread: the running exchange ends at its next byte boundary.
    void cancel();

    void on_progress(std::function<void(int, int)> handler) { progress_handler_ = std::move(handler); }
    // An exchange waits for the unit to start, after the port opened (true),
    // and that wait is over (false); the exchange runs on after it.
    void on_settling(std::function<void(bool)> handler) { settling_handler_ = std::move(handler); }

    // The port failed while no exchange ran (a unit unplugged while idle); it
    // is closed already when this is called here.
    void on_connection_lost(std::function<void(const std::string&)> handler) { lost_handler_ = std::move(handler); }

private:
    void start_thread();
    void on_worker(std::function<void()> f, bool wait);
    void on_caller(std::function<void()> f);
    void close_on_worker();
    void begin_exchange();
    // Worker thread only: the port, or serial_error when it is closed; once
    // the unit has had its settle time since the port opened.
    ardfunc::ser_com& port_for_exchange();
    void tell_settling(bool settling);
    // Worker thread only: why the exchange threw `error`; closes the port
    // when the serial layer failed.
    stopped stopped_by(std::exception_ptr error);
    void report_progress(int done, int total);

    template <typename Outcome>
    ended<Outcome> attempt(const exchange<Outcome>& work) {
        exchanging_ = true;
        last_right_after_opening_ =
            std::exchange(first_since_opening_, false) && std::chrono::steady_clock::now() - opened_at_ < opening_allowance;
        try {
            ended<Outcome> end(std::in_place_index<0>, work(port_for_exchange()));
            exchanging_ = false;
            return end;
        } catch (...) {
            ended<Outcome> end(std::in_place_index<1>, stopped_by(std::current_exception()));
            exchanging_ = false;
            return end;
        }
    }

    std::chrono::milliseconds read_timeout_;
    QThread thread_;
    QObject* worker_context_ = nullptr;  // lives on thread_
    QObject caller_context_;             // lives on the caller's thread
    // The port belongs to the worker thread; the mutex only guards cancel()
    // against the port being closed meanwhile.
    std::unique_ptr<serial::port> port_;
    std::mutex port_mutex_;
    std::atomic<bool> open_{false};
    std::atomic<bool> busy_{false};
    bool exchanging_ = false;  // worker thread only
    bool first_since_opening_ = false;                   // worker thread only
    std::chrono::steady_clock::time_point opened_at_{};  // worker thread only
    std::atomic<bool> last_right_after_opening_{false};
    std::atomic<int> progress_done_{0}, progress_total_{0};
    std::atomic<bool> progress_pending_{false};
    std::function<void(int, int)> progress_handler_;
    std::function<void(bool)> settling_handler_;
    std::function<void(const std::string&)> lost_handler_;
};

}  // namespace desktop
