// SPDX-License-Identifier: GPL-3.0-or-later
// The worker thread that owns the port: exchanges and how they ended,
// cancel, and the error signal of a port that goes away while nobody reads.
#include "desktop/port_runner.hpp"

#include <stdexcept>

#include "ardfunc/parameters.hpp"

namespace desktop {

port_runner::port_runner(std::chrono::milliseconds read_timeout) : read_timeout_(read_timeout) {}

port_runner::~port_runner() {
    if (!thread_.isRunning()) return;
    cancel();
    on_worker([this] {
        close_on_worker();
        delete worker_context_;
        worker_context_ = nullptr;
    }, true);
    thread_.quit();
    thread_.wait();
}

void port_runner::start_thread() {
    if (thread_.isRunning()) return;
    worker_context_ = new QObject;
    worker_context_->moveToThread(&thread_);
    thread_.setObjectName("port");
    thread_.start();
}

void port_runner::on_worker(std::function<void()> f, bool wait) {
    QMetaObject::invokeMethod(worker_context_, std::move(f),
                              wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void port_runner::on_caller(std::function<void()> f) {
    QMetaObject::invokeMethod(&caller_context_, std::move(f), Qt::QueuedConnection);
}

void port_runner::close_on_worker() {
    std::lock_guard lock(port_mutex_);
    port_.reset();
    open_ = false;
}

std::string port_runner::open(const std::string& device, long long speed, const serial::line_options& line) {
    start_thread();
    std::string reason;
    on_worker([&] {
        close_on_worker();
        serial::open_outcome opened = serial::open_serial_port(device, speed, read_timeout_, line);
        if (!opened.port) {
            reason = opened.reason;
            return;
        }
        // A port that fails while idle would otherwise be reported readable
        // for ever, each read returning nothing: close it and say so once.
        opened.port->on_idle_failure(worker_context_, [this](const std::string& why) {
            if (exchanging_ || !port_) return;  // the exchange reports its own failure
            close_on_worker();
            on_caller([this, why] {
                if (lost_handler_) lost_handler_(why);
            });
        });
        std::lock_guard lock(port_mutex_);
        port_ = std::move(opened.port);
        open_ = true;
        first_since_opening_ = true;
        opened_at_ = std::chrono::steady_clock::now();
    }, true);
    return reason;
}

void port_runner::close() {
    if (thread_.isRunning()) on_worker([this] { close_on_worker(); }, true);
}

void port_runner::cancel() {
    std::lock_guard lock(port_mutex_);
    if (port_) port_->cancel();
}

void port_runner::report_progress(int done, int total) {
    progress_done_ = done;
    progress_total_ = total;
    // One notice on its way at a time: it reads the latest count when it arrives.
    if (progress_pending_.exchange(true)) return;
    on_caller([this] {
        progress_pending_ = false;
        if (progress_handler_) progress_handler_(progress_done_, progress_total_);
    });
}

void port_runner::begin_exchange() {
    if (busy_) throw std::logic_error("port_runner::run while an exchange runs");
    start_thread();
    busy_ = true;
    // Re-armed here rather than on the worker, so that a Cancel pressed
    // before the exchange starts is not lost.
    std::lock_guard lock(port_mutex_);
    if (port_) port_->clear_cancel();
}

ardfunc::ser_com& port_runner::port_for_exchange() {
    if (!port_) throw ardfunc::serial_error("The port is closed");
    // The port would wait by itself; waited for here, the wait can be told.
    if (port_->settle_left() > std::chrono::milliseconds::zero()) {
        tell_settling(true);
        struct told_over {
            port_runner& runner;
            ~told_over() { runner.tell_settling(false); }
        } over{*this};
        port_->wait_until_settled();
    }
    return *port_;
}

void port_runner::tell_settling(bool settling) {
    on_caller([this, settling] {
        if (settling_handler_) settling_handler_(settling);
    });
}

stopped port_runner::stopped_by(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ardfunc::operation_cancelled&) {
        return cancelled{};
    } catch (const ardfunc::serial_error& e) {
        close_on_worker();
        return connection_lost{e.what()};
    } catch (const ardfunc::parameter_out_of_range& e) {
        return refused{e.what()};
    } catch (const std::exception& e) {
        return internal_error{e.what()};
    } catch (...) {
        return internal_error{"an exception of unknown type"};
    }
}

}  // namespace desktop
