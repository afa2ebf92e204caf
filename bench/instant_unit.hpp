// SPDX-License-Identifier: GPL-3.0-or-later
// A slave on a pty that answers history requests at once, from a thread:
// the fastest peer there can be, so that what is measured is our side.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ardfunc/protocol.hpp"
#include "ardfunc/wire_values.hpp"
#include "test_support/raw_pty.hpp"

class instant_unit {
public:
    // records < 0: a silent unit that never answers. `delay_ms` holds back
    // every reply, for a slow unit.
    explicit instant_unit(int records, int delay_ms = 0) : records_(records), delay_ms_(delay_ms) {
        master_ = test_support::open_raw_pty(path_);
        if (::pipe(stop_pipe_) != 0) throw std::runtime_error("pipe");
        thread_ = std::thread([this] { serve(); });
    }
    ~instant_unit() {
        stop_ = true;
        (void)!::write(stop_pipe_[1], "x", 1);
        thread_.join();
        ::close(master_);
        ::close(stop_pipe_[0]);
        ::close(stop_pipe_[1]);
    }
    const std::string& path() const { return path_; }


    // The reply to one 3-byte slave request.
    std::vector<std::uint8_t> reply(const std::uint8_t* q) const {
        namespace protocol = ardfunc::protocol;
        if (q[1] == protocol::position_step) {
            const auto [low, high] = ardfunc::int_split(protocol::slave_first_record +
                                                        static_cast<int>(protocol::record_size) * records_);
            return {protocol::position_reply_length, low, high, protocol::end_marker};
        }
        std::vector<std::uint8_t> r = {protocol::record_reply_length, 1, 2, 3, 4, 5, 1, q[2], 150, 0, 0, 0, 0, 0, 0, 0, 0,
                                       protocol::end_marker};
        return r;
    }

private:
    void serve() {
        std::vector<std::uint8_t> pending;
        while (!stop_) {
            // Sleeps until a request or the stop: it must not add wake-ups of its own to what is measured.
            pollfd p[2] = {{master_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
            if (::poll(p, 2, -1) <= 0 || !(p[0].revents & POLLIN)) continue;
            std::uint8_t buf[512];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0 || records_ < 0) continue;
            pending.insert(pending.end(), buf, buf + n);
            constexpr std::size_t request = ardfunc::protocol::slave_frame_length;
            while (pending.size() >= request) {
                const auto r = reply(pending.data());
                pending.erase(pending.begin(), pending.begin() + request);
                if (delay_ms_ > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms_));
                (void)!::write(master_, r.data(), r.size());
            }
        }
    }

    int records_;
    int delay_ms_;
    int master_ = -1;
    int stop_pipe_[2] = {-1, -1};
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
