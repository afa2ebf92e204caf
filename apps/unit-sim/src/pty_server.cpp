// SPDX-License-Identifier: GPL-3.0-or-later
#include "unit_sim/pty_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <stdexcept>

namespace unit_sim {

namespace {

// A request whose bytes stop coming for this long is dropped, so that a
// stray byte cannot shift every later frame.
constexpr auto request_gap = std::chrono::milliseconds(500);

void make_raw(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);  // no echo, no XON/XOFF swallowing 17 and 19
        ::tcsetattr(fd, TCSANOW, &tio);
    }
}

// Waits `ms`, or less when a stop is requested: a slow or pausing unit
// must still end at once when told to.
// Waits until `due`; false when a stop came first (a signal ends the wait early).
bool wait_until(std::chrono::steady_clock::time_point due, const volatile int& stop) {
    using namespace std::chrono;
    while (!stop) {
        const auto left = due - steady_clock::now();
        if (left <= nanoseconds::zero()) return true;
        const auto s = duration_cast<seconds>(left);
        const timespec wait{static_cast<time_t>(s.count()), static_cast<long>(duration_cast<nanoseconds>(left - s).count())};
        ::ppoll(nullptr, 0, &wait, nullptr);
    }
    return false;
}

bool wait_unless_stopped(int ms, const volatile int& stop) {
    return wait_until(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms), stop);
}

}  // namespace

pty_server::pty_server() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        throw std::runtime_error("cannot create a pseudo-terminal");
    }
    client_path_ = ::ptsname(master_);
    keep_open_ = ::open(client_path_.c_str(), O_RDWR | O_NOCTTY);
    make_raw(master_);
    if (keep_open_ >= 0) make_raw(keep_open_);
}

pty_server::~pty_server() {
    if (keep_open_ >= 0) ::close(keep_open_);
    if (master_ >= 0) ::close(master_);
}

void pty_server::write_bytes(const std::vector<ardfunc::byte>& b) {
    std::size_t done = 0;
    while (done < b.size()) {
        const ssize_t n = ::write(master_, b.data() + done, b.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

pty_server::clock::time_point pty_server::write_paced(const std::vector<ardfunc::byte>& b, clock::time_point start,
                                                     clock::duration byte_time, const volatile int& stop) {
    // Absolute deadlines: a late wake-up does not delay every later byte.
    clock::time_point due = start;
    for (const ardfunc::byte v : b) {
        due += byte_time;
        if (!wait_until(due, stop)) break;
        write_bytes({v});
    }
    return due;
}

void pty_server::serve(simulated_unit& unit, const volatile int& stop, int baud,
                       std::chrono::milliseconds deaf_after_open) {
    // Ten bit times per byte: a start bit, eight data bits, a stop bit.
    const clock::duration byte_time =
        baud > 0 ? std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(10.0 / baud))
                 : clock::duration::zero();
    // A timed wait may otherwise end up to 50 us late, on every byte's deadline.
    if (baud > 0) ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    const bool sees_clients = deaf_after_open > std::chrono::milliseconds::zero();
    if (sees_clients && keep_open_ >= 0) {
        ::close(keep_open_);
        keep_open_ = -1;
    }
    bool client_present = false;
    clock::time_point deaf_until{};
    ardfunc::frame pending;
    auto last_byte = std::chrono::steady_clock::now();
    while (!stop) {
        pollfd p{master_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 50);
        if (sees_clients) {
            if (ready > 0 && (p.revents & POLLHUP)) {
                // No client: what it wrote before it closed is dropped, and
                // the end of the hang-up is looked for every few milliseconds.
                ardfunc::byte left_over[256];
                while (::read(master_, left_over, sizeof left_over) > 0) {
                }
                if (client_present) std::cout << "closed by its client" << std::endl;
                client_present = false;
                pending.clear();
                if (!wait_unless_stopped(5, stop)) return;
                continue;
            }
            if (!client_present) {
                client_present = true;
                deaf_until = clock::now() + deaf_after_open;
                std::cout << "opened by a client: deaf for " << deaf_after_open.count() << " ms" << std::endl;
            }
        }
        if (!pending.empty() && std::chrono::steady_clock::now() - last_byte > request_gap) {
            std::cout << "incomplete request dropped: " << bytes_text(pending) << std::endl;
            pending.clear();
        }
        if (ready <= 0 || !(p.revents & POLLIN)) continue;
        ardfunc::byte buf[256];
        const ssize_t n = ::read(master_, buf, sizeof buf);
        if (n <= 0) continue;
        last_byte = std::chrono::steady_clock::now();
        if (last_byte < deaf_until) {
            std::cout << "ignored while starting: " << bytes_text(ardfunc::frame(buf, buf + n)) << std::endl;
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            pending.push_back(buf[i]);
            if (pending.size() < unit.request_length(pending[0])) continue;
            const response r = unit.handle(pending);
            const std::size_t request_size = pending.size();
            pending.clear();
            std::cout << r.log << std::endl;
            if (r.hang_up) {
                ::close(master_);
                master_ = -1;
                std::cout << "hung up" << std::endl;
                return;
            }
            if (baud > 0) {
                // The request took its own wire time to arrive before the unit could answer.
                const auto start = last_byte + static_cast<int>(request_size) * byte_time +
                                   std::chrono::milliseconds(r.delay_ms);
                const auto sent = write_paced(r.first, start, byte_time, stop);
                if (!r.rest.empty()) write_paced(r.rest, sent + std::chrono::milliseconds(r.pause_ms), byte_time, stop);
                if (stop) return;
                continue;
            }
            if (r.delay_ms > 0 && !wait_unless_stopped(r.delay_ms, stop)) return;
            write_bytes(r.first);
            if (!r.rest.empty()) {
                if (!wait_unless_stopped(r.pause_ms, stop)) return;
                write_bytes(r.rest);
            }
        }
    }
}

}  // namespace unit_sim
