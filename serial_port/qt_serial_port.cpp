// The Qt serial adapter: blocking reads that sleep until a byte, the
// deadline or a cancel, whichever comes first.
#include "serial_port/qt_serial_port.hpp"

#include <QElapsedTimer>
#include <algorithm>
#include <filesystem>
#include <limits>

#ifndef _WIN32
#include <grp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace serial {

namespace {

std::string text(const QString& s) { return s.toStdString(); }

std::string open_failure_reason(const QSerialPort& port, const std::string& path) {
    std::string reason = text(port.errorString());
#ifndef _WIN32
    if (port.error() == QSerialPort::PermissionError) {
        std::string owner = "dialout";
        struct stat st{};
        if (::stat(path.c_str(), &st) == 0) {
            const struct group* g = ::getgrgid(st.st_gid);
            owner = g != nullptr ? g->gr_name : std::to_string(st.st_gid);
        }
        reason += ". Your user must belong to the group that owns " + path + ", \"" + owner +
                  "\": run sudo usermod -aG " + owner + " $USER, then log out and in again.";
    }
#else
    (void)path;
#endif
    return reason;
}

}  // namespace

qt_serial_port::qt_serial_port(std::unique_ptr<QSerialPort> port, std::chrono::milliseconds timeout)
    : port_(std::move(port)), timeout_(timeout) {
#ifndef _WIN32
    cancel_signal_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
#endif
}

qt_serial_port::~qt_serial_port() {
#ifndef _WIN32
    if (cancel_signal_ >= 0) ::close(cancel_signal_);
#endif
}

bool qt_serial_port::is_open() const { return port_->isOpen(); }

void qt_serial_port::close() {
    if (port_->isOpen()) port_->close();
}

void qt_serial_port::cancel() {
    cancelled_ = true;
#ifndef _WIN32
    const std::uint64_t one = 1;
    (void)!::write(cancel_signal_, &one, sizeof one);
#endif
}

void qt_serial_port::clear_cancel() {
    cancelled_ = false;
#ifndef _WIN32
    std::uint64_t count = 0;
    (void)!::read(cancel_signal_, &count, sizeof count);
#endif
}

void qt_serial_port::throw_if_cancelled() const {
    if (cancelled_) throw ardfunc::operation_cancelled();
}

void qt_serial_port::fail(const std::string& what) {
    // After a hang-up Qt keeps the port "open" and lets writes seem to succeed;
    // closing it makes the failure final, reported once by the caller.
    const std::string reason = what + ": " + text(port_->errorString());
    close();
    throw ardfunc::serial_error(reason);
}

void qt_serial_port::write(const ardfunc::frame& send_d) {
    throw_if_cancelled();
    if (!port_->isOpen()) throw ardfunc::serial_error("The port is closed");
    const auto size = static_cast<qint64>(send_d.size());
    if (port_->write(reinterpret_cast<const char*>(send_d.data()), size) != size) fail("Write failed");
    // A frame fits the line's buffer: hand it over at once, and wait only if it did not.
    port_->flush();
    QElapsedTimer clock;
    clock.start();
    while (port_->bytesToWrite() > 0) {
        const auto left = timeout_.count() - clock.elapsed();
        if (left <= 0) fail("Write timed out");
        if (!port_->waitForBytesWritten(static_cast<int>(left))) {
            if (port_->error() == QSerialPort::TimeoutError) {
                port_->clearError();
                continue;
            }
            if (port_->error() != QSerialPort::NoError) fail("Write failed");
        }
    }
}

bool qt_serial_port::wait_for_bytes(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    for (;;) {
        throw_if_cancelled();
        const auto left = deadline - steady_clock::now();
        if (left <= nanoseconds::zero()) return false;
#ifndef _WIN32
        pollfd fds[2] = {{static_cast<int>(port_->handle()), POLLIN, 0}, {cancel_signal_, POLLIN, 0}};
        const auto s = duration_cast<seconds>(left);
        const timespec wait{static_cast<time_t>(s.count()), static_cast<long>(duration_cast<nanoseconds>(left - s).count())};
        const int ready = ::ppoll(fds, 2, &wait, nullptr);
        if (ready < 0 && errno != EINTR) fail("Waiting for the port failed");
        if (ready <= 0) continue;
        if (fds[1].revents != 0) throw ardfunc::operation_cancelled();
        // Readable, or hung up: let Qt pull in what is there, or find the error.
        if (port_->waitForReadyRead(0)) return true;
#else
        // No descriptor to wait on here: short slices, so that a cancel is seen soon.
        const auto slice = std::min<long long>(duration_cast<milliseconds>(left).count() + 1, 15);
        if (port_->waitForReadyRead(static_cast<int>(slice))) return true;
#endif
        if (port_->error() == QSerialPort::TimeoutError) {
            port_->clearError();
        } else if (port_->error() != QSerialPort::NoError) {
            fail("Read failed");
        }
    }
}

std::optional<ardfunc::byte> qt_serial_port::read_byte() {
    throw_if_cancelled();
    if (!port_->isOpen()) throw ardfunc::serial_error("The port is closed");
    // A wait pulls every pending byte into Qt's buffer, and a later wait only
    // returns for new data: never wait while bytes are buffered.
    if (port_->bytesAvailable() == 0 && !wait_for_bytes(std::chrono::steady_clock::now() + timeout_)) {
        return std::nullopt;
    }
    char c = 0;
    if (port_->read(&c, 1) != 1) fail("Read failed");
    return static_cast<ardfunc::byte>(c);
}

void qt_serial_port::discard_pending_input() {
    throw_if_cancelled();
    if (!port_->isOpen()) throw ardfunc::serial_error("The port is closed");
    // Empties Qt's own buffer as well as the driver's.
    if (!port_->clear(QSerialPort::Input)) fail("Discarding input failed");
}

open_outcome open_serial_port(const std::string& device, long long speed, std::chrono::milliseconds timeout) {
    std::string path = device;
    if (path.find('/') != std::string::npos && path.front() != '/') {
        // Qt would read "unit/x" as a name under /dev; a typed relative path means here.
        path = std::filesystem::absolute(path).lexically_normal().string();
    }
    if (speed <= 0 || speed > std::numeric_limits<qint32>::max()) {
        return {nullptr, "The speed " + std::to_string(speed) + " is not a speed a serial port can be set to."};
    }
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(QString::fromStdString(path));
    port->setBaudRate(static_cast<qint32>(speed));
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite)) return {nullptr, path + ": " + open_failure_reason(*port, path)};
    return {std::make_unique<qt_serial_port>(std::move(port), timeout), {}};
}

}  // namespace serial
