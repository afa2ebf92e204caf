// SPDX-License-Identifier: MIT
// An in-memory port that records every write and plays a script of input.
#pragma once

#include <deque>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

#include "ardfunc/ser_com.hpp"

namespace test_support {

class scripted_port final : public ardfunc::ser_com {
public:
    struct silence {};  // one read that ends at the time-out
    struct unplug {};   // the serial layer fails on this read
    struct cancel {};   // the caller cancels while this read waits
    struct stale {      // already in the line when the next request is written
        ardfunc::byte value;
    };

    // Queues bytes to be read, one per read.
    scripted_port& bytes(std::initializer_list<int> values) {
        for (int v : values) input_.emplace_back(static_cast<ardfunc::byte>(v));
        return *this;
    }
    scripted_port& bytes(const std::vector<ardfunc::byte>& values) {
        for (auto v : values) input_.emplace_back(v);
        return *this;
    }
    // Bytes already waiting in the line (a late reply, line noise): dropped
    // by discard_pending_input, read like any other byte otherwise.
    scripted_port& stale_bytes(std::initializer_list<int> values) {
        for (int v : values) input_.emplace_back(stale{static_cast<ardfunc::byte>(v)});
        return *this;
    }
    scripted_port& silent(int reads = 1) {
        for (int i = 0; i < reads; ++i) input_.emplace_back(silence{});
        return *this;
    }
    scripted_port& unplugged() {
        input_.emplace_back(unplug{});
        return *this;
    }
    scripted_port& cancelled() {
        input_.emplace_back(cancel{});
        return *this;
    }
    scripted_port& refuse_writes() {
        refuse_writes_ = true;
        return *this;
    }

    void write(const ardfunc::frame& send_d) override {
        if (refuse_writes_) throw ardfunc::serial_error("write refused");
        writes.push_back(send_d);
        events.push_back('w');
    }

    void discard_pending_input() override { discard_and_report_pending_input(); }

    std::optional<ardfunc::frame> discard_and_report_pending_input() override {
        ++discards;
        events.push_back('d');
        ardfunc::frame dropped;
        while (!input_.empty() && std::holds_alternative<stale>(input_.front())) {
            dropped.push_back(std::get<stale>(input_.front()).value);
            input_.pop_front();
        }
        return dropped;
    }

    // Past the end of the script the unit is silent.
    std::optional<ardfunc::byte> read_byte() override {
        ++reads;
        if (input_.empty()) return std::nullopt;
        const auto next = input_.front();
        input_.pop_front();
        if (std::holds_alternative<unplug>(next)) throw ardfunc::serial_error("device unplugged");
        if (std::holds_alternative<cancel>(next)) throw ardfunc::operation_cancelled();
        if (std::holds_alternative<silence>(next)) return std::nullopt;
        if (const auto* s = std::get_if<stale>(&next)) return s->value;
        return std::get<ardfunc::byte>(next);
    }

    std::size_t unread() const { return input_.size(); }

    std::vector<ardfunc::frame> writes;
    int reads = 0;
    int discards = 0;
    std::string events;  // 'd' for each discard, 'w' for each write, in order

private:
    std::deque<std::variant<ardfunc::byte, silence, unplug, cancel, stale>> input_;
    bool refuse_writes_ = false;
};

}  // namespace test_support
