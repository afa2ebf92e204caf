// SPDX-License-Identifier: GPL-3.0-or-later
// What both adapters share: the settle time after opening.
#include "serial/port.hpp"

namespace serial {

std::chrono::milliseconds port::settle_left() const {
    using namespace std::chrono;
    const auto left = settled_at_ - steady_clock::now();
    return left > steady_clock::duration::zero() ? ceil<milliseconds>(left) : milliseconds::zero();
}

void port::wait_until_settled() {
    // Once over, it costs one look at the clock.
    if (settled_at_ == std::chrono::steady_clock::time_point{}) return;
    if (std::chrono::steady_clock::now() < settled_at_ && cancelled_before(settled_at_)) {
        throw ardfunc::operation_cancelled();
    }
    settled_at_ = {};
}

void port::settle_for(std::chrono::milliseconds settle) {
    settled_at_ = settle > std::chrono::milliseconds::zero() ? std::chrono::steady_clock::now() + settle
                                                              : std::chrono::steady_clock::time_point{};
}

}  // namespace serial
