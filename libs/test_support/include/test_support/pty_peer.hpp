// SPDX-License-Identifier: MIT
// A scripted unit on the other side of a real pseudo-terminal, served by a
// thread of the test: it reads each request, records it and plays a reply.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ardfunc/ser_com.hpp"
#include "test_support/raw_pty.hpp"

namespace test_support {

class pty_peer {
public:
    pty_peer() {
        master_ = open_raw_pty(path_);
        thread_ = std::thread([this] { serve(); });
    }
    ~pty_peer() {
        stop_ = true;
        thread_.join();
        if (master_ >= 0) ::close(master_);
    }
    pty_peer(const pty_peer&) = delete;
    pty_peer& operator=(const pty_peer&) = delete;

    const std::string& path() const { return path_; }

    // Reads a request of `length` bytes, then writes `reply` (possibly none).
    void answer(std::size_t length, std::vector<ardfunc::byte> reply) {
        std::lock_guard lock(mutex_);
        steps_.push_back({length, std::move(reply), false});
    }
    // Reads a request of `length` bytes, then goes away like an unplugged unit.
    void hang_up_after(std::size_t length) {
        std::lock_guard lock(mutex_);
        steps_.push_back({length, {}, true});
    }

    // Every request read so far, split as the script said.
    std::vector<ardfunc::frame> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Bytes that came beyond the script, when it ran out.
    std::vector<ardfunc::byte> unexpected() const {
        std::lock_guard lock(mutex_);
        return extra_;
    }

private:
    struct step {
        std::size_t length;
        std::vector<ardfunc::byte> reply;
        bool hang_up;
    };

    void serve() {
        ardfunc::frame pending;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (master_ < 0 || ::poll(&p, 1, 5) <= 0 || !(p.revents & POLLIN)) continue;
            ardfunc::byte buf[256];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0) continue;
            std::lock_guard lock(mutex_);
            for (ssize_t i = 0; i < n; ++i) {
                if (steps_.empty()) {
                    extra_.push_back(buf[i]);
                    continue;
                }
                pending.push_back(buf[i]);
                if (pending.size() < steps_.front().length) continue;
                requests_.push_back(pending);
                pending.clear();
                const step s = steps_.front();
                steps_.pop_front();
                if (s.hang_up) {
                    ::close(master_);
                    master_ = -1;
                    return;
                }
                if (!s.reply.empty()) (void)!::write(master_, s.reply.data(), s.reply.size());
            }
        }
    }

    int master_ = -1;
    std::string path_;
    mutable std::mutex mutex_;
    std::deque<step> steps_;
    std::vector<ardfunc::frame> requests_;
    std::vector<ardfunc::byte> extra_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace test_support
