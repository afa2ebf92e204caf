// SPDX-License-Identifier: GPL-3.0-or-later
// Configures a slave through an in-memory port with the installed library;
// exits 0 only when the frame, the outcome and its message are right.
#include <ardfunc/ardfunc.hpp>

#include <deque>
#include <iostream>
#include <vector>

namespace {

// A unit that answers every request with the bytes queued for it.
class memory_port final : public ardfunc::ser_com {
public:
    explicit memory_port(std::deque<ardfunc::byte> replies) : replies_(std::move(replies)) {}

    void write(const ardfunc::frame& send_d) override { written.push_back(send_d); }
    std::optional<ardfunc::byte> read_byte() override {
        if (replies_.empty()) return std::nullopt;  // the time-out
        const ardfunc::byte b = replies_.front();
        replies_.pop_front();
        return b;
    }
    void discard_pending_input() override {}

    std::vector<ardfunc::frame> written;

private:
    std::deque<ardfunc::byte> replies_;
};

int failures = 0;

void expect(bool ok, const char* what) {
    if (!ok) {
        std::cerr << "install_consumer: wrong " << what << '\n';
        ++failures;
    }
}

}  // namespace

int main() {
    memory_port unit({2, 55, 250});
    const ardfunc::command_outcome outcome = ardfunc::config_slave(unit, 2, 5);
    expect(unit.written == std::vector<ardfunc::frame>{{1, 2, 5}}, "frame written");
    expect(outcome.acknowledged(), "outcome");
    const std::vector<ardfunc::message> told = ardfunc::report(outcome);
    expect(told.size() == 1 && ardfunc::message_line(told.front()) == "[info] Success: Slave configuration successful",
           "message");

    memory_port untouched({});
    try {
        ardfunc::config_slave(untouched, 256, 1);
        expect(false, "handling of a slave ID of 256");
    } catch (const ardfunc::parameter_out_of_range&) {
        expect(untouched.written.empty(), "write before a refused value");
    }
    return failures == 0 ? 0 : 1;
}
