// SPDX-License-Identifier: GPL-3.0-or-later
// The native Windows port against unit-sim playing a slave on a mapped COM
// port: replies read, time-outs and Cancel, and a port that is not there.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ardfunc/commands.hpp"
#include "com_port_under_test.hpp"
#include "serial/device_name.hpp"
#include "serial/port.hpp"

using namespace std::chrono;
using windows_tests::com_port_number;

namespace {

class NativePort : public testing::Test {
protected:
    void SetUp() override { ASSERT_COM_PORT_NAMED(); }

    std::unique_ptr<serial::port> open(milliseconds timeout = serial::read_timeout) {
        serial::open_outcome opened = serial::open_serial_port(com_device(), 9600, timeout);
        EXPECT_NE(opened.port, nullptr) << opened.reason;
        return std::move(opened.port);
    }
    static std::string com_device() { return serial::device_path("COM" + com_port_number()); }
};

}  // namespace

TEST_F(NativePort, ConfiguresTheSlaveByEveryFormOfTheComName) {
    for (const std::string& name : {"COM" + com_port_number(), "com" + com_port_number(), com_device()}) {
        SCOPED_TRACE(name);
        serial::open_outcome opened = serial::open_serial_port(serial::device_path(name), 9600, serial::read_timeout);
        ASSERT_NE(opened.port, nullptr) << opened.reason;
        EXPECT_TRUE(ardfunc::config_slave(*opened.port, 2, 3).acknowledged());
    }
}

TEST_F(NativePort, AReadWithNothingComingEndsAtItsTimeOut) {
    const auto port = open(milliseconds(300));
    ASSERT_NE(port, nullptr);
    port->discard_pending_input();
    const auto start = steady_clock::now();
    EXPECT_EQ(port->read_byte(), std::nullopt);
    EXPECT_GE(steady_clock::now() - start, milliseconds(300));
    EXPECT_TRUE(ardfunc::config_slave(*port, 1, 1).acknowledged());  // and the port still answers
}

TEST_F(NativePort, CancelFromAnotherThreadEndsAWaitingReadAndThePortStaysUsable) {
    const auto port = open(seconds(60));
    ASSERT_NE(port, nullptr);
    std::thread canceller([&port] {
        std::this_thread::sleep_for(milliseconds(200));
        port->cancel();
    });
    EXPECT_THROW(port->read_byte(), ardfunc::operation_cancelled);
    canceller.join();
    EXPECT_THROW(port->discard_pending_input(), ardfunc::operation_cancelled);  // until cleared
    port->clear_cancel();
    EXPECT_TRUE(ardfunc::config_slave(*port, 1, 1).acknowledged());
}

// Wine lets a second opener have a COM port that is open already, unlike
// Windows: the box for a port in use is tested with Windows' error code in
// qt/serial/tests/open_failure_test.cpp instead.
TEST_F(NativePort, AMissingPortIsToldAsSuch) {
    const serial::open_outcome missing = serial::open_serial_port(serial::device_path("COM250"), 9600, serial::read_timeout);
    EXPECT_EQ(missing.port, nullptr);
    EXPECT_EQ(missing.reason, "COM250: There is no port of this name. Device Manager lists the ports present under "
                              "\"Ports (COM & LPT)\".");
}
