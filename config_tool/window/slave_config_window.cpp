/*
 * Runs one window that switches between two screens in the same grid: a connect screen, and a main
 * screen shown once a port is open. Every action on the unit goes through run_action(), which
 * allows one at a time, keeps the window's input out and turns a serial error into
 * connection_lost(). That drops the port and returns to the connect screen with the texts last
 * tried. The port suggestions come from a separate thread, which must have ended before the window
 * goes.
 */
#include "window/slave_config_window.hpp"

#include <QApplication>
#include <QCompleter>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QSerialPortInfo>
#include <QStringListModel>
#include <QThread>
#include <QTimer>
#include <utility>

#include "ardfunc/commands.hpp"
#include "ardfunc/history_dump.hpp"
#include "ardfunc/report.hpp"
#include "input/whole_number.hpp"
#include "serial_port/device_name.hpp"
#include "window/busy_guard.hpp"

namespace window {

namespace {

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit* entry(const QString& text, const char* name, QWidget* parent) {
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

// For each serial port present, the text that opens it.
QStringList present_port_texts() {
    QStringList texts;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        texts << QString::fromStdString(serial::port_entry_text(info.systemLocation().toStdString()));
    }
    return texts;
}

}  // namespace

slave_config_window::slave_config_window(std::chrono::milliseconds read_timeout, QWidget* parent)
    : QWidget(parent), grid_(new QGridLayout(this)), boxes_(this), read_timeout_(read_timeout) {
    setWindowTitle("Slave configuration");
}

// The scan thread posts its result to this window, so it has to end while the window still exists.
slave_config_window::~slave_config_window() { finish_port_scan(); }

// Blocks until a running scan ends. A scan whose start is still pending has nothing to wait for,
// and deleting the thread object, the timer's context, cancels that start.
void slave_config_window::finish_port_scan() {
    if (port_scan_ != nullptr) {
        port_scan_->wait();
        delete port_scan_;
        port_scan_ = nullptr;
    }
}

void slave_config_window::suggest_present_ports(QLineEdit* port_entry) {
    auto* completer = new QCompleter(port_entry);
    auto* model = new QStringListModel(completer);
    completer->setModel(model);
    port_entry->setCompleter(completer);
    // Listing the ports takes longer than showing the whole window: it runs
    // beside the window and fills the suggestions when done.
    finish_port_scan();
    // The user may leave the connect screen before the scan ends, which deletes the entry and with
    // it the completer and model. The pointer then reads null and the late result is dropped.
    const QPointer<QStringListModel> target(model);
    port_scan_ = QThread::create([this, target] {
        const QStringList texts = present_port_texts();
        // Widgets and models belong to the window's thread, so the result is handed over as a
        // queued call instead of being set from here.
        QMetaObject::invokeMethod(
            this, [target, texts] { if (target) target->setStringList(texts); }, Qt::QueuedConnection);
    });
    // Started once the event loop runs, so that it does not compete with
    // the window's own start.
    QTimer::singleShot(0, port_scan_, [scan = port_scan_] { scan->start(); });
}

// Empties the grid for the next screen. It must run before that screen is built, or it would take
// the new widgets too.
void slave_config_window::remove_every_widget() {
    while (QLayoutItem* item = grid_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The widget may be the button whose click runs this code.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting the item does not delete its widget.
        delete item;
    }
    // These point into the main screen just removed; mainwindow() sets them again.
    id_menu_ = nullptr;
    num_entry_ = nullptr;
}

void slave_config_window::startwindow(const QString& port_text, const QString& speed_text) {
    auto* com_entry_port = entry(port_text, "com_entry_port", this);
    suggest_present_ports(com_entry_port);
    auto* com_entry_speed = entry(speed_text, "com_entry_speed", this);
    auto* ok = button("OK", "ok_button", this);
    grid_->addWidget(new QLabel("Enter COM port number:", this), 0, 0);
    grid_->addWidget(com_entry_port, 0, 1);
    grid_->addWidget(new QLabel("Enter COM port speed:", this), 1, 0);
    grid_->addWidget(com_entry_speed, 1, 1);
    grid_->addWidget(ok, 2, 0);
    // The entries are read at the click, and they leave the screen together with the button, so
    // the captured pointers hold.
    connect(ok, &QPushButton::clicked, this,
            [this, com_entry_port, com_entry_speed] { open_com(com_entry_port->text(), com_entry_speed->text()); });
}

void slave_config_window::mainwindow() {
    id_menu_ = new QComboBox(this);
    id_menu_->setObjectName("id_menu");
    id_menu_->addItems(id_names);
    num_entry_ = entry("1", "num_entry", this);
    auto* send_button = button("Send", "send_button", this);
    auto* his_button = button("Dump history log to file", "his_button", this);
    auto* chis_button = button("Clear history on this slave", "chis_button", this);
    grid_->addWidget(new QLabel("Configurate a salve", this), 0, 0, 1, 2);
    grid_->addWidget(new QLabel("Assign ID to slave: ", this), 1, 0);
    grid_->addWidget(id_menu_, 1, 1);
    grid_->addWidget(new QLabel("Enter number of pods assigned to this slave: ", this), 2, 0);
    grid_->addWidget(num_entry_, 2, 1);
    grid_->addWidget(send_button, 3, 0, 1, 2);
    grid_->addWidget(new QLabel(this), 4, 0);
    grid_->addWidget(his_button, 5, 0);
    grid_->addWidget(chis_button, 5, 1);
    connect(send_button, &QPushButton::clicked, this, [this] { send(); });
    connect(his_button, &QPushButton::clicked, this, [this] { dump_history_log(); });
    connect(chis_button, &QPushButton::clicked, this, [this] { clear_history(); });
}

void slave_config_window::open_com(const QString& port, const QString& speed) {
    // Kept even if opening fails, so that connection_lost() can fill the connect screen with them
    // again.
    last_port_text_ = port;
    last_speed_text_ = speed;
    const input::whole_number rate = input::parse_whole_number(speed.toStdString());
    if (rate.status == input::whole_number::kind::not_a_number) return;
    // A number that can't be held becomes the largest long long, 9223372036854775807. That is
    // above the 2147483647 open_serial_port() accepts, so the user gets its reason in the box
    // below, whereas text that is no number ends quietly above.
    const long long baud =
        rate.status == input::whole_number::kind::number ? rate.value : std::numeric_limits<long long>::max();
    serial::open_outcome opened = serial::open_serial_port(serial::device_path("COM" + port.toStdString()), baud, read_timeout_);
    if (!opened.port) {
        show_box(this, ardfunc::box_kind::error, "Error", "Can't open this COM port.",
                 QString::fromStdString(opened.reason));
        return;
    }
    serial_port_ = std::move(opened.port);
    // This runs inside the OK button's click; the button is only deleted once control is back in
    // the event loop.
    remove_every_widget();
    mainwindow();
}

void slave_config_window::send() {
    const input::whole_number pods = input::parse_whole_number(num_entry_->text().toStdString());
    if (pods.status == input::whole_number::kind::not_a_number) return;
    // Both ends are allowed: 1 and 255 are sent, 0 and 256 get the warning, as does a number too
    // large to parse.
    if (pods.status == input::whole_number::kind::number && pods.value >= 1 && pods.value <= 255) {
        // The ID sent is the entry's position in id_names, counted from 0, so the first entry
        // gives 0.
        const long long id_selected = id_names.indexOf(id_menu_->currentText());
        // Capturing locals by reference holds because run_action() calls the action before it
        // returns.
        run_action([&](ardfunc::ser_com& port) { return ardfunc::report(ardfunc::config_slave(port, id_selected, pods.value)); });
    } else {
        show_box(this, ardfunc::box_kind::warning, "Warning", "Incorrect data, value must be between 1-255.");
    }
}

void slave_config_window::dump_history_log() {
    run_action([this](ardfunc::ser_com& port) {
        return ardfunc::report(ardfunc::dump_history_into(port, true, {}, [this](int fetched, int total) { boxes_.progress(fetched, total); }));
    });
}

void slave_config_window::clear_history() {
    // The 7-byte erase frame is the one the units are known to accept.
    run_action([](ardfunc::ser_com& port) { return ardfunc::report(ardfunc::clean_master_his(port)); });
}

// Runs the action to its end on the window's thread and shows its messages, or tells of a lost
// connection once the guard is gone.
void slave_config_window::run_action(const std::function<std::vector<ardfunc::message>(ardfunc::ser_com&)>& action) {
    // Events still run while a box or the progress dialog is open, so a second action could
    // otherwise start inside the first.
    if (busy_ || !serial_port_) return;
    busy_ = true;
    lost_during_action_.clear();
    std::string lost;
    {
        // The guard covers the result boxes too. Its scope ends before connection_lost(), so the
        // wait cursor and the input block are gone when the connect screen returns.
        busy_guard guard(this);
        try {
            const auto messages = action(*serial_port_);
            boxes_.show(messages);
        } catch (const ardfunc::serial_error& e) {
            lost = e.what();
        }
        // After an error in mid-dump the progress dialog is still open; on the normal path show()
        // has closed it and this does nothing.
        boxes_.close_progress();
    }
    busy_ = false;
    // One box either way: the failure seen first says best what happened.
    if (!lost_during_action_.empty()) lost = std::exchange(lost_during_action_, {});
    if (!lost.empty()) connection_lost(lost);
}

void slave_config_window::line_failed_while_idle(const std::string& reason) {
    if (busy_) {
        // The port is closed already: the action ends at its next exchange
        // or with its box, and run_action tells it then.
        if (lost_during_action_.empty()) lost_during_action_ = reason;
        return;
    }
    // Qt is inside the port's own signal: tear the port down once it returned.
    QMetaObject::invokeMethod(
        this,
        [this, reason, lost_port = serial_port_.get()] {
            // By the time this runs, the port may have been dropped or replaced, or an action may
            // have begun that will report the failure itself. The old pointer is only compared,
            // never followed.
            if (serial_port_ && serial_port_.get() == lost_port && !busy_) connection_lost(reason);
        },
        Qt::QueuedConnection);
}

// Needs a port to be present. The connect screen is rebuilt before the box opens, because the box
// blocks here and the window behind it should already match the lost connection.
void slave_config_window::connection_lost(const std::string& reason) {
    serial_port_->close();
    serial_port_.reset();
    remove_every_widget();
    startwindow(last_port_text_, last_speed_text_);
    show_box(this, ardfunc::box_kind::error, "Error", "The connection to the COM port was lost.",
             QString::fromStdString(reason));
}

}  // namespace window
