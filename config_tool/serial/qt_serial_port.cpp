#include "serial/qt_serial_port.hpp"

#include <grp.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <algorithm>
#include <filesystem>
#include <limits>

#include "serial/device_name.hpp"

namespace serial {

namespace {

// A slice short enough for a window to stay responsive while a read waits.
constexpr int paint_slice_ms = 15;

std::string text(const QString& s) { return s.toStdString(); }

std::string group_of(const std::string& path) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return "dialout";
    if (const group* g = ::getgrgid(st.st_gid)) return g->gr_name;
    return std::to_string(st.st_gid);
}

std::string open_failure_reason(const QSerialPort& port, const std::string& path) {
    std::string reason = text(port.errorString());
    if (port.error() == QSerialPort::PermissionError) {
        const std::string group = group_of(path);
        reason += ". Your user must belong to the group that owns " + path + ", \"" + group +
                  "\": run sudo usermod -aG " + group + " $USER, then log out and in again.";
    }
    return reason;
}

}  // namespace

qt_serial_port::qt_serial_port(std::unique_ptr<QSerialPort> port, std::chrono::milliseconds timeout,
                               std::function<void()> while_waiting)
    : port_(std::move(port)), timeout_(timeout), while_waiting_(std::move(while_waiting)) {}

qt_serial_port::~qt_serial_port() = default;

bool qt_serial_port::is_open() const { return port_->isOpen(); }

void qt_serial_port::close() {
    if (port_->isOpen()) port_->close();
}

void qt_serial_port::fail(const std::string& what) {
    // After a hang-up Qt keeps the port "open" and lets writes seem to succeed;
    // closing it makes the failure final, reported once by the caller.
    const std::string reason = what + ": " + text(port_->errorString());
    close();
    throw ardfunc::serial_error(reason);
}

void qt_serial_port::write(const ardfunc::frame& send_d) {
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

std::optional<ardfunc::byte> qt_serial_port::read_byte() {
    if (!port_->isOpen()) throw ardfunc::serial_error("The port is closed");
    // A wait pulls every pending byte into Qt's buffer, and a later wait only
    // returns for new data: never wait while bytes are buffered.
    if (port_->bytesAvailable() == 0) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            const auto left = timeout_.count() - clock.elapsed();
            if (left <= 0) return std::nullopt;
            const auto slice = while_waiting_ ? std::min<qint64>(left, paint_slice_ms) : left;
            if (port_->waitForReadyRead(static_cast<int>(slice))) break;
            if (port_->error() == QSerialPort::TimeoutError) {
                port_->clearError();
            } else if (port_->error() != QSerialPort::NoError) {
                fail("Read failed");
            }
            if (while_waiting_) while_waiting_();
        }
    }
    char c = 0;
    if (port_->read(&c, 1) != 1) fail("Read failed");
    return static_cast<ardfunc::byte>(c);
}

void qt_serial_port::discard_pending_input() {
    if (!port_->isOpen()) throw ardfunc::serial_error("The port is closed");
    // Empties Qt's own buffer as well as the driver's.
    if (!port_->clear(QSerialPort::Input)) fail("Discarding input failed");
}

open_outcome open_serial_port(const std::string& com_name, long long speed, std::chrono::milliseconds timeout) {
    std::string path = device_path(com_name);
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
