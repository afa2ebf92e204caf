// SPDX-License-Identifier: GPL-3.0-or-later
// The connect screen and the opening of what it names.
#include "desktop/connect_screen.hpp"

#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSerialPortInfo>
#include <QStringListModel>
#include <QTimer>
#include <limits>
#include <optional>

#include "desktop/connection_menu.hpp"
#include "desktop/message_presenter.hpp"
#include "input/whole_number.hpp"
#include "serial/device_name.hpp"
#include "window_basics/settings.hpp"

namespace desktop {

namespace {

// For each serial port present, the text that opens it, after the one that opened last.
QStringList present_port_texts(const QString& last) {
    QStringList texts;
    if (!last.isEmpty()) texts << last;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString text = QString::fromStdString(serial::port_entry_text(info.systemLocation().toStdString()));
        if (text != last) texts << text;
    }
    return texts;
}

}  // namespace

connect_screen::connect_screen(const QString& port_text, const QString& speed_text, QWidget* parent)
    : QWidget(parent),
      port_entry_(new QLineEdit(port_text, this)),
      speed_entry_(new QLineEdit(speed_text, this)),
      ok_(new QPushButton(ok_text, this)) {
    setObjectName("connect_screen");
    port_entry_->setObjectName("com_entry_port");
    speed_entry_->setObjectName("com_entry_speed");
    ok_->setObjectName("ok_button");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);  // the window holding it gives the margins
    grid->addWidget(new QLabel(port_label_text, this), 0, 0);
    grid->addWidget(port_entry_, 0, 1);
    grid->addWidget(new QLabel(speed_label_text, this), 1, 0);
    grid->addWidget(speed_entry_, 1, 1);
    grid->addWidget(ok_, 2, 0);
    suggest_present_ports();
}

connect_screen::~connect_screen() {
    if (port_scan_ != nullptr) {
        port_scan_->wait();
        delete port_scan_;
    }
}

void connect_screen::on_ok(std::function<void(const QString&, const QString&)> handler) {
    QObject::connect(ok_, &QPushButton::clicked, this,
                     [this, handler = std::move(handler)] { handler(port_entry_->text(), speed_entry_->text()); });
}

void connect_screen::suggest_present_ports() {
    const std::optional<window_basics::typed_port> last = window_basics::last_port();
    const QString last_port_text = last ? last->port_text : QString{};
    auto* completer = new QCompleter(port_entry_);
    auto* model = new QStringListModel(completer);
    if (last) model->setStringList({last_port_text});
    completer->setModel(model);
    port_entry_->setCompleter(completer);
    if (last) speed_entry_->setCompleter(new QCompleter(QStringList{last->speed_text}, speed_entry_));
    // Listing the ports takes longer than showing the whole window: it runs
    // beside the window and fills the suggestions when done.
    const QPointer<QStringListModel> target(model);
    port_scan_ = QThread::create([this, target, last_port_text] {
        const QStringList texts = present_port_texts(last_port_text);
        QMetaObject::invokeMethod(
            this, [target, texts] { if (target) target->setStringList(texts); }, Qt::QueuedConnection);
    });
    // Started once the event loop runs, so that it does not compete with the window's own start.
    QTimer::singleShot(0, port_scan_, [scan = port_scan_] { scan->start(); });
}

bool open_typed_port(port_runner& port, const QString& port_text, const QString& speed_text, QWidget* parent) {
    const input::whole_number rate = input::parse_whole_number(speed_text.toStdString());
    if (rate.status == input::whole_number::kind::not_a_number) return false;
    // Too large for any port: let the port say so, in the box.
    const long long speed =
        rate.status == input::whole_number::kind::number ? rate.value : std::numeric_limits<long long>::max();
    const std::string reason = port.open(typed_device(port_text), speed, remembered_line_options());
    if (!reason.empty()) {
        show_box(parent, ardfunc::box_kind::error, open_failed_title, open_failed_text, QString::fromStdString(reason));
        return false;
    }
    window_basics::remember_port({port_text, speed_text});
    return true;
}

std::string typed_device(const QString& port_text) { return serial::device_path("COM" + port_text.toStdString()); }

QString connection_lost_detail(const std::string& device, const std::string& reason) {
    return unit_gone_text.arg(QString::fromStdString(serial::port_display_name(device))) + "\n" +
           QString::fromStdString(reason);
}

void show_connection_lost(QWidget* parent, const std::string& device, const std::string& reason) {
    show_box(parent, ardfunc::box_kind::error, open_failed_title, connection_lost_text,
             connection_lost_detail(device, reason));
}

}  // namespace desktop
