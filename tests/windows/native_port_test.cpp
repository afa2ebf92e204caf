// SPDX-License-Identifier: GPL-3.0-or-later
// The native Windows port against unit-sim playing a slave on a mapped COM
// port: the line's speed, replies read, time-outs and Cancel, the settle time,
// a write the line could not take whole, and a port that is not there.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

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

// A cancel ends a wait within this, where the waits themselves are a minute
// long: room for a loaded machine, far from the time-out.
constexpr auto cancel_ends_within = seconds(20);

// The line's speed as the device holds it, read through a handle of its own.
DWORD speed_of_the_line(const std::string& device) {
    const std::wstring name(device.begin(), device.end());
    const HANDLE other = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(other, INVALID_HANDLE_VALUE) << "Wine lets a second opener have the port";
    DCB line{};
    line.DCBlength = sizeof line;
    EXPECT_TRUE(::GetCommState(other, &line));
    ::CloseHandle(other);
    return line.BaudRate;
}

}  // namespace

TEST_F(NativePort, TheLineRunsAtTheSpeedAsked) {
    for (const long long speed : {1200LL, 57600LL, 9600LL}) {
        SCOPED_TRACE(speed);
        serial::open_outcome opened = serial::open_serial_port(com_device(), speed, serial::read_timeout);
        ASSERT_NE(opened.port, nullptr) << opened.reason;
        EXPECT_EQ(speed_of_the_line(com_device()), speed);
    }
}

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
    const auto start = steady_clock::now();
    std::thread canceller([&port] {
        std::this_thread::sleep_for(milliseconds(200));
        port->cancel();
    });
    EXPECT_THROW(port->read_byte(), ardfunc::operation_cancelled);
    canceller.join();
    EXPECT_LT(steady_clock::now() - start, cancel_ends_within);  // not at the read's time-out
    EXPECT_THROW(port->discard_pending_input(), ardfunc::operation_cancelled);  // until cleared
    port->clear_cancel();
    EXPECT_TRUE(ardfunc::config_slave(*port, 1, 1).acknowledged());
}

// Whether the cancel came before the read began waiting or with a byte there
// already, the read is refused until the cancel is cleared.
TEST_F(NativePort, ACancelledPortRefusesEveryReadUntilCleared) {
    const auto port = open(seconds(60));
    ASSERT_NE(port, nullptr);
    port->cancel();
    const auto start = steady_clock::now();
    EXPECT_THROW(port->read_byte(), ardfunc::operation_cancelled);  // nothing to read: its wait ends at once
    EXPECT_LT(steady_clock::now() - start, cancel_ends_within);
    port->clear_cancel();

    port->discard_pending_input();
    port->write({1, 1, 1});                          // config_slave: the reply 2 55 250 comes whole
    ASSERT_EQ(port->read_byte(), ardfunc::byte{2});  // and the rest of it is there now
    port->cancel();
    EXPECT_THROW(port->read_byte(), ardfunc::operation_cancelled);
    port->clear_cancel();
    EXPECT_TRUE(ardfunc::config_slave(*port, 1, 1).acknowledged());
}

TEST_F(NativePort, CancelEndsTheSettleWaitAndTheRestIsWaitedOutLater) {
    serial::open_outcome opened =
        serial::open_serial_port(com_device(), 9600, serial::read_timeout, {.settle = seconds(60)});
    ASSERT_NE(opened.port, nullptr) << opened.reason;
    serial::port& port = *opened.port;
    const auto start = steady_clock::now();
    std::thread canceller([&port] {
        std::this_thread::sleep_for(milliseconds(200));
        port.cancel();
    });
    EXPECT_THROW(ardfunc::config_slave(port, 1, 1), ardfunc::operation_cancelled);
    canceller.join();
    EXPECT_LT(steady_clock::now() - start, cancel_ends_within);
    port.clear_cancel();
    EXPECT_GT(port.settle_left(), seconds(30));
}

// The line takes what its buffer holds, then nothing: the write that crosses
// that point goes out in part, which is a failure, not a frame sent.
TEST(NativePortStalled, AWriteTheLineTakesInPartFails) {
    ASSERT_FALSE(windows_tests::stalled_com_port_number().empty())
        << "PLANT_TEST_STALLED_COM_PORT must name a COM port nobody reads (scripts/test --windows)";
    serial::open_outcome opened = serial::open_serial_port(
        serial::device_path("COM" + windows_tests::stalled_com_port_number()), 9600, milliseconds(300));
    ASSERT_NE(opened.port, nullptr) << opened.reason;
    // No multiple of the line's buffer (22,048 bytes on a pseudo-terminal under Wine): the
    // last frame that goes out goes in part.
    const ardfunc::frame frame(1000, 7);
    std::string failure;
    for (int sent = 0; failure.empty() && sent < 1000; ++sent) {
        try {
            opened.port->write(frame);
        } catch (const ardfunc::serial_error& e) {
            failure = e.what();
        }
    }
    EXPECT_TRUE(failure.starts_with("Write failed: ") && failure.ends_with(" of 1000 bytes written")) << failure;
    EXPECT_FALSE(opened.port->is_open());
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
