// An in-memory port that records every write and plays a script of input.
#pragma once

#include <deque>
#include <initializer_list>
#include <variant>
#include <vector>

#include "ardfunc/ser_com.hpp"

namespace test_support {

class scripted_port final : public ardfunc::ser_com {
public:
    struct silence {};  // one read that ends at the time-out
    struct unplug {};   // the serial layer fails on this read

    // Queues bytes to be read, one per read.
    scripted_port& bytes(std::initializer_list<int> values) {
        for (int v : values) input_.emplace_back(static_cast<ardfunc::byte>(v));
        return *this;
    }
    scripted_port& bytes(const std::vector<ardfunc::byte>& values) {
        for (auto v : values) input_.emplace_back(v);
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
    scripted_port& refuse_writes() {
        refuse_writes_ = true;
        return *this;
    }

    void write(const ardfunc::frame& send_d) override {
        if (refuse_writes_) throw ardfunc::serial_error("write refused");
        writes.push_back(send_d);
    }

    // Past the end of the script the unit is silent.
    std::optional<ardfunc::byte> read_byte() override {
        ++reads;
        if (input_.empty()) return std::nullopt;
        const auto next = input_.front();
        input_.pop_front();
        if (std::holds_alternative<unplug>(next)) throw ardfunc::serial_error("device unplugged");
        if (std::holds_alternative<silence>(next)) return std::nullopt;
        return std::get<ardfunc::byte>(next);
    }

    std::size_t unread() const { return input_.size(); }

    std::vector<ardfunc::frame> writes;
    int reads = 0;

private:
    std::deque<std::variant<ardfunc::byte, silence, unplug>> input_;
    bool refuse_writes_ = false;
};

}  // namespace test_support
