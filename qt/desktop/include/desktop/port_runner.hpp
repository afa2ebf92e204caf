// The open port on a worker thread of its own: exchanges run there, one at a
// time, and report back to the thread that made the runner. No widgets here.
#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ardfunc/ser_com.hpp"

namespace serial {
class qt_serial_port;
}

namespace desktop {

// How an exchange ended.
enum class exchange_end {
    finished,     // the exchange returned; its outcome is what the caller captured
    cancelled,    // cancel() stopped it at a byte boundary; the port stays usable
    port_failed,  // the serial layer failed; the port is closed
    refused,      // the library refused before writing (a parameter out of range)
};

class port_runner {
public:
    // Made on the GUI thread; results are delivered there.
    explicit port_runner(std::chrono::milliseconds read_timeout);
    // Cancels what runs, closes the port on its own thread and ends the thread.
    ~port_runner();
    port_runner(const port_runner&) = delete;
    port_runner& operator=(const port_runner&) = delete;

    // Opens `device` on the worker thread, which then owns it. Opening takes
    // about a millisecond, so this waits for it. Empty on success, else why not.
    std::string open(const std::string& device, long long speed);
    bool is_open() const { return open_; }
    void close();

    using exchange = std::function<void(ardfunc::ser_com&)>;
    // Runs `work` with the port on the worker thread, then `done` here with how
    // it ended (and the reason, for a failure). One at a time.
    void run(exchange work, std::function<void(exchange_end, const std::string&)> done);
    bool busy() const { return busy_; }
    // From any thread: the running exchange ends at its next byte boundary.
    void cancel();

    // For exchanges with a count to show (a dump's records): call from the
    // exchange; `on_progress` gets the latest count here, with at most one
    // notice queued at any time however fast the count runs.
    void report_progress(int done, int total);
    void on_progress(std::function<void(int, int)> handler) { progress_handler_ = std::move(handler); }

    // The port failed while no exchange ran (a unit unplugged while idle); it
    // is closed already when this is called here.
    void on_connection_lost(std::function<void(const std::string&)> handler) { lost_handler_ = std::move(handler); }

private:
    void start_thread();
    void on_worker(std::function<void()> f, bool wait);
    void on_caller(std::function<void()> f);
    void close_on_worker();

    std::chrono::milliseconds read_timeout_;
    QThread thread_;
    QObject* worker_context_ = nullptr;  // lives on thread_
    QObject caller_context_;             // lives on the caller's thread
    // The port belongs to the worker thread; the mutex only guards cancel()
    // against the port being closed meanwhile.
    std::unique_ptr<serial::qt_serial_port> port_;
    std::mutex port_mutex_;
    std::atomic<bool> open_{false};
    std::atomic<bool> busy_{false};
    bool exchanging_ = false;  // worker thread only
    std::atomic<int> progress_done_{0}, progress_total_{0};
    std::atomic<bool> progress_pending_{false};
    std::function<void(int, int)> progress_handler_;
    std::function<void(const std::string&)> lost_handler_;
};

}  // namespace desktop
