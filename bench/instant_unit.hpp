// A slave on a pty that answers history requests at once, from a thread:
// the fastest peer there can be, so that what is measured is our side.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/raw_pty.hpp"

class instant_unit {
public:
    // records < 0: a silent unit that never answers.
    explicit instant_unit(int records) : records_(records) {
        master_ = test_support::open_raw_pty(path_);
        thread_ = std::thread([this] { serve(); });
    }
    ~instant_unit() {
        stop_ = true;
        thread_.join();
        ::close(master_);
    }
    const std::string& path() const { return path_; }

    // The reply to one 3-byte slave request.
    std::vector<std::uint8_t> reply(const std::uint8_t* q) const {
        if (q[1] == 0) {
            const int position = 4 + 16 * records_;
            return {3, static_cast<std::uint8_t>(position & 0xFF), static_cast<std::uint8_t>(position >> 8), 250};
        }
        std::vector<std::uint8_t> r = {17, 1, 2, 3, 4, 5, 1, q[2], 150, 0, 0, 0, 0, 0, 0, 0, 0, 250};
        return r;
    }

private:
    void serve() {
        std::vector<std::uint8_t> pending;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            std::uint8_t buf[512];
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0 || records_ < 0) continue;
            pending.insert(pending.end(), buf, buf + n);
            while (pending.size() >= 3) {
                const auto r = reply(pending.data());
                pending.erase(pending.begin(), pending.begin() + 3);
                (void)!::write(master_, r.data(), r.size());
            }
        }
    }

    int records_;
    int master_ = -1;
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
