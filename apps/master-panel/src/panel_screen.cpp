// SPDX-License-Identifier: GPL-3.0-or-later
// The panel's groups and the exchange behind each of its buttons.
#include "master_panel/panel_screen.hpp"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QStatusTipEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

#include "ardfunc/calendar.hpp"
#include "ardfunc/commands.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/history_dump.hpp"
#include "ardfunc/traced_port.hpp"
#include "ardfunc/report.hpp"
#include "ardfunc/wire_values.hpp"
#include "desktop/dump_saving.hpp"
#include "desktop/message_presenter.hpp"

namespace master_panel {

namespace {

QPushButton* button(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Styles give a button a floor of some 80 px; a narrow window may take a
    // short button down to its text, so that the panel fits without scrolling sideways.
    const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QString(text).remove('&')) + 2 * margin + 8);
    return b;
}

number_field* field(long long low, long long high, const QString& unit, const QString& name, QWidget* parent,
                    const QString& meaning = {}) {
    auto* f = new number_field(low, high, unit, meaning, parent);
    f->setObjectName(name);
    f->edit()->setObjectName(name + "_edit");
    return f;
}

// What the protocol table says field `index` of `command` means, as a sentence's start.
QString meaning_of(const char* command, std::size_t index) {
    QString text = QString::fromUtf8(ardfunc::protocol::find_command(command)->fields.at(index).meaning);
    if (!text.isEmpty()) text[0] = text[0].toUpper();
    return text;
}

// Enter in the field presses its Set.
void enter_presses(number_field* f, QPushButton* set) { QObject::connect(f->edit(), &QLineEdit::returnPressed, set, &QPushButton::click); }

QLabel* label_for(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// Units are shown counted from 1, the wire counts them from 0.
QComboBox* unit_menu(const QString& word, const QString& name, QWidget* parent) {
    auto* menu = new QComboBox(parent);
    menu->setObjectName(name);
    for (int i = 1; i <= pod_count; ++i) menu->addItem(QString("%1 %2").arg(word).arg(i));
    return menu;
}

// A drop-down with nothing chosen: why nothing is sent, in the status bar, and the focus.
void refuse_choice(QComboBox* menu, const QString& why) {
    QStatusTipEvent tip(why);
    QApplication::sendEvent(menu, &tip);
    menu->setFocus();
}

// The reply's bytes as they came, for the tooltip of the field that shows it.
QString received_text(const ardfunc::reply& reply) {
    if (!reply) return "Nothing came.";
    return "Received " + QString::fromStdString(ardfunc::trace_bytes_text(*reply)) + ", also in View → Traffic.";
}

QLineEdit* reply_field(const QString& name, QWidget* parent) {
    auto* shown = new QLineEdit(parent);
    shown->setObjectName(name);
    shown->setReadOnly(true);
    shown->setPlaceholderText("not read yet");
    shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(QString(64, '0')));
    return shown;
}

}  // namespace

QString reply_text(const QTime& read_at, const ardfunc::reply& reply) {
    const QString at = read_at.toString("HH:mm:ss");
    if (!reply) return at + "  no reply";
    return at + "  " + QString::fromStdString(ardfunc::trace_bytes_text(*reply));
}

QString sensor_reply_text(const QTime& read_at, ardfunc::history_event event, const ardfunc::reply& reply) {
    if (const std::optional<ardfunc::history_entry> reading = ardfunc::decode_sensor_reply(event, reply)) {
        return read_at.toString("HH:mm:ss") + "  " + QString::fromStdString(ardfunc::sensor_reading_text(*reading));
    }
    const QString raw = reply_text(read_at, reply);
    return reply ? raw + "  not in the expected layout" : raw;
}

QString parameters_text(const QTime& read_at, const ardfunc::reply& reply) {
    if (!ardfunc::is_complete(reply)) return reply_text(read_at, reply);
    QStringList bytes;
    // Between the length byte and the end marker.
    for (std::size_t i = 1; i + 1 < reply->size(); ++i) bytes << QString("byte %1: %2").arg(i).arg((*reply)[i]);
    return read_at.toString("HH:mm:ss") + "  " + bytes.join(" · ");
}

panel_screen::panel_screen(desktop::action_runner& actions, ardfunc::traced_port::sink trace,
                           window_basics::log_folder& logs, local_clock now, log_opener show_log, QWidget* parent)
    : QWidget(parent), actions_(actions), trace_(std::move(trace)), logs_(logs),
      now_(std::move(now)), show_log_(std::move(show_log)) {
    // Built in reading order, which is also the tab order.
    auto* grid = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(clock_group());
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(watering_group());
    right->addWidget(history_group());
    right->addStretch(1);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addWidget(pods_group(), 1, 0, 1, 2);
    grid->addWidget(sensors_group(), 2, 0, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setRowStretch(3, 1);
    use_computer_time();
}

QWidget* panel_screen::clock_group() {
    auto* group = new QGroupBox("&Clock", this);
    group->setObjectName("clock_group");
    auto* grid = new QGridLayout(group);
    clock_.sec = field(0, 59, "s", "clock_second", group, meaning_of("set_time", 0));
    clock_.mins = field(0, 59, "min", "clock_minute", group, meaning_of("set_time", 1));
    clock_.hour = field(0, 23, "h", "clock_hour", group, meaning_of("set_time", 2));
    clock_.day = field(1, 31, "", "clock_day", group, meaning_of("set_time", 3));
    clock_.month = field(1, 12, "", "clock_month", group, meaning_of("set_time", 4));
    clock_.year = field(0, 99, "(20YY)", "clock_year", group, meaning_of("set_time", 5));
    grid->addWidget(label_for("Time:", clock_.hour->edit(), group), 0, 0);
    grid->addWidget(clock_.hour, 0, 1);
    grid->addWidget(clock_.mins, 0, 2);
    grid->addWidget(clock_.sec, 0, 3);
    grid->addWidget(label_for("Date (day, month, year):", clock_.day->edit(), group), 1, 0);
    grid->addWidget(clock_.day, 1, 1);
    grid->addWidget(clock_.month, 1, 2);
    grid->addWidget(clock_.year, 1, 3);
    follow_clock_ = new QCheckBox("&Use this computer's time", group);
    follow_clock_->setObjectName("use_computer_time");
    follow_clock_->setToolTip("While on, the fields follow this computer's clock and \"Set time\" sends the moment "
                              "of its click.\nEditing a field turns it off.");
    follow_clock_->setChecked(true);
    auto* send = button("Set &time", "set_time", group);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(follow_clock_);
    buttons->addStretch(1);
    buttons->addWidget(send);
    grid->addLayout(buttons, 2, 0, 1, 5);
    grid->setColumnStretch(4, 1);
    clock_tick_ = new QTimer(this);
    clock_tick_->setObjectName("clock_tick");
    clock_tick_->setSingleShot(true);
    connect(clock_tick_, &QTimer::timeout, this, [this] { use_computer_time(); });
    connect(follow_clock_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) use_computer_time();
        else clock_tick_->stop();
    });
    for (number_field* f : {clock_.sec, clock_.mins, clock_.hour, clock_.day, clock_.month, clock_.year}) {
        connect(f->edit(), &QLineEdit::textChanged, this, [this] {
            if (!filling_clock_) follow_clock_->setChecked(false);
        });
        enter_presses(f, send);
    }
    connect(send, &QPushButton::clicked, this, [this] { set_time(); });
    return group;
}

QWidget* panel_screen::watering_group() {
    auto* group = new QGroupBox("&Watering", this);
    group->setObjectName("watering_group");
    auto* grid = new QGridLayout(group);
    // The protocol numbers the modes and names none of them.
    const ardfunc::protocol::field& mode = ardfunc::protocol::find_command("change_water_mode")->fields.at(0);
    water_mode_ = new QComboBox(group);
    water_mode_->setObjectName("water_mode");
    for (long long m = 0; m <= mode.high; ++m) water_mode_->addItem(QString("mode %1").arg(m));
    water_mode_->setToolTip(meaning_of("change_water_mode", 0) +
                            ", 0 to " + QString::number(mode.high) +
                            ".\nThe protocol gives the modes no names: see the master's own documentation.");
    water_mode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    water_mode_->setPlaceholderText("choose");
    water_mode_->setCurrentIndex(-1);
    pump_constant_ = field(0, 255, "", "pump_constant", group, meaning_of("change_pump_const", 0));
    auto* set_mode = button("Set", "set_water_mode", group);
    auto* set_pconst = button("Set", "set_pump_constant", group);
    enter_presses(pump_constant_, set_pconst);
    grid->addWidget(label_for("Water mode:", water_mode_, group), 0, 0);
    grid->addWidget(water_mode_, 0, 1, Qt::AlignLeft);
    grid->addWidget(set_mode, 0, 2, Qt::AlignTop);
    grid->addWidget(label_for("Pump constant:", pump_constant_->edit(), group), 1, 0);
    grid->addWidget(pump_constant_, 1, 1);
    grid->addWidget(set_pconst, 1, 2, Qt::AlignTop);
    auto* recalibrate = button("&Recalibrate tank sensor", "recalibrate_tank_sensor", group);
    auto* lockout = button("Reset &lockout", "reset_lockout", group);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(recalibrate);
    buttons->addWidget(lockout);
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->setColumnStretch(3, 1);
    connect(set_mode, &QPushButton::clicked, this, [this] { set_water_mode(); });
    connect(set_pconst, &QPushButton::clicked, this, [this] { set_pump_constant(); });
    connect(recalibrate, &QPushButton::clicked, this, [this] { recalibrate_tank_sensor(); });
    connect(lockout, &QPushButton::clicked, this, [this] { reset_lockout(); });
    return group;
}

QWidget* panel_screen::pods_group() {
    auto* group = new QGroupBox("P&ods", this);
    group->setObjectName("pods_group");
    auto* grid = new QGridLayout(group);
    // Each heading stands over its field and that field's Set button, so that
    // the longest heading widens two columns, not one.
    const struct {
        const char* text;
        int column, span;
    } headings[] = {{"Cooldown time", 1, 2}, {"Water per shot", 3, 2}, {"Minimum soil moisture", 5, 2}, {"Slave", 8, 1}};
    for (const auto& h : headings) {
        grid->addWidget(new QLabel(QString("<b>%1</b>").arg(h.text), group), 0, h.column, 1, h.span);
    }
    const int columns = 9;
    for (int pod = 0; pod < pod_count; ++pod) {
        const int row = pod + 1;
        const QString name = QString("pod%1_").arg(pod + 1);
        pod_row& p = pods_[static_cast<std::size_t>(pod)];
        p.cooldown = field(0, 255, "", name + "cooldown", group, meaning_of("set_pod_cd", 1));
        auto* set_cd = button("Set", name + "cooldown_set", group);
        p.water_amount = field(0, 65535, "mL", name + "water_amount", group, "Water per shot");
        auto* set_water = button("Set", name + "water_amount_set", group);
        p.moisture = field(0, 65535, "", name + "moisture", group,
                           "The pod's minimum soil moisture level, one 16-bit number, as the pod sensors read "
                           "the soil moisture");
        auto* set_moisture = button("Set", name + "moisture_set", group);
        auto* water = button("Water now", name + "water_now", group);
        p.slave = unit_menu("Slave", name + "slave", group);
        p.slave->setPlaceholderText("choose");
        p.slave->setCurrentIndex(-1);
        p.slave->setToolTip(QString("The slave that serves pod %1; sent with the other five by \"Assign pods to "
                                    "slaves\"").arg(pod + 1));
        enter_presses(p.cooldown, set_cd);
        enter_presses(p.water_amount, set_water);
        enter_presses(p.moisture, set_moisture);
        grid->addWidget(label_for(QString("Pod %1").arg(pod + 1), p.cooldown->edit(), group), row, 0, Qt::AlignTop);
        grid->addWidget(p.cooldown, row, 1, Qt::AlignTop);
        grid->addWidget(set_cd, row, 2, Qt::AlignTop);
        grid->addWidget(p.water_amount, row, 3, Qt::AlignTop);
        grid->addWidget(set_water, row, 4, Qt::AlignTop);
        grid->addWidget(p.moisture, row, 5, Qt::AlignTop);
        grid->addWidget(set_moisture, row, 6, Qt::AlignTop);
        grid->addWidget(water, row, 7, Qt::AlignTop);
        grid->addWidget(p.slave, row, 8, Qt::AlignTop | Qt::AlignLeft);
        connect(set_cd, &QPushButton::clicked, this, [this, pod] { set_cooldown(pod); });
        connect(set_water, &QPushButton::clicked, this, [this, pod] { set_water_amount(pod); });
        connect(set_moisture, &QPushButton::clicked, this, [this, pod] { set_moisture_level(pod); });
        connect(water, &QPushButton::clicked, this, [this, pod] { water_now(pod); });
    }
    auto* assign = button("Ass&ign pods to slaves", "assign_pods", group);
    assign->setToolTip("Sends the Slave column for all six pods at once");
    grid->addWidget(assign, pod_count + 1, 8);
    grid->setColumnStretch(columns, 1);
    connect(assign, &QPushButton::clicked, this, [this] { assign_pods(); });
    return group;
}

QWidget* panel_screen::sensors_group() {
    auto* group = new QGroupBox("Se&nsors and parameters", this);
    group->setObjectName("sensors_group");
    auto* grid = new QGridLayout(group);
    sensor_slave_ = unit_menu("Slave", "sensor_slave", group);
    auto* read_slave = button("Read &slave sensors", "read_slave_sensors", group);
    slave_sensors_reply_ = reply_field("slave_sensors_reply", group);
    sensor_pod_ = unit_menu("Pod", "sensor_pod", group);
    auto* read_pod = button("Read &pod sensors", "read_pod_sensors", group);
    pod_sensors_reply_ = reply_field("pod_sensors_reply", group);
    auto* read_params = button("Read p&arameters", "read_parameters", group);
    parameters_reply_ = reply_field("parameters_reply", group);
    grid->addWidget(sensor_slave_, 0, 0);
    grid->addWidget(read_slave, 0, 1);
    grid->addWidget(slave_sensors_reply_, 0, 2);
    grid->addWidget(sensor_pod_, 1, 0);
    grid->addWidget(read_pod, 1, 1);
    grid->addWidget(pod_sensors_reply_, 1, 2);
    grid->addWidget(read_params, 2, 1);
    grid->addWidget(parameters_reply_, 2, 2);
    auto* note = new QLabel("Sensor replies read as the history records them, with the time they were read; "
                            "the bytes as they came in each field's tooltip and in View → Traffic.", group);
    note->setWordWrap(true);
    grid->addWidget(note, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    connect(read_slave, &QPushButton::clicked, this, [this] { read_slave_sensors(); });
    connect(read_pod, &QPushButton::clicked, this, [this] { read_pod_sensors(); });
    connect(read_params, &QPushButton::clicked, this, [this] { read_parameters(); });
    return group;
}

QWidget* panel_screen::history_group() {
    auto* group = new QGroupBox("&History", this);
    group->setObjectName("history_group");
    auto* grid = new QGridLayout(group);
    auto* dump = button("&Dump master history", "dump_history", group);
    auto* erase = button("&Erase master history", "erase_history", group);
    auto* where = new QLabel("The log is written into the log folder, named in the status bar; File → Log folder… changes it.", group);
    where->setWordWrap(true);
    grid->addWidget(dump, 0, 0);
    grid->addWidget(erase, 0, 1);
    grid->addWidget(where, 1, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    connect(dump, &QPushButton::clicked, this, [this] { dump_history(); });
    connect(erase, &QPushButton::clicked, this, [this] { erase_history(); });
    return group;
}

void panel_screen::use_computer_time() {
    const QDateTime t = now_();
    filling_clock_ = true;
    clock_.sec->edit()->setText(QString::number(t.time().second()));
    clock_.mins->edit()->setText(QString::number(t.time().minute()));
    clock_.hour->edit()->setText(QString::number(t.time().hour()));
    clock_.day->edit()->setText(QString::number(t.date().day()));
    clock_.month->edit()->setText(QString::number(t.date().month()));
    clock_.year->edit()->setText(QString("%1").arg(t.date().year() % 100, 2, 10, QChar('0')));
    for (number_field* f : {clock_.sec, clock_.mins, clock_.hour, clock_.day, clock_.month, clock_.year}) {
        if (!f->refusal().isEmpty()) f->value();  // the refusal spoke of the old text
    }
    filling_clock_ = false;
    // The next tick at the computer's next whole second.
    if (follow_clock_->isChecked()) clock_tick_->start(1000 - t.time().msec());
}

template <typename Outcome>
desktop::action_runner::exchange<Outcome> panel_screen::traced(desktop::action_runner::exchange<Outcome> operation) const {
    return [operation = std::move(operation), trace = trace_](ardfunc::ser_com& port) {
        ardfunc::traced_port line(port, trace);
        return operation(line);
    };
}

template <typename Outcome>
desktop::action_runner::exchange_with_progress<Outcome> panel_screen::traced(
    desktop::action_runner::exchange_with_progress<Outcome> operation) const {
    return [operation = std::move(operation), trace = trace_](ardfunc::ser_com& port,
                                                               const ardfunc::dump_progress& progress) {
        ardfunc::traced_port line(port, trace);
        return operation(line, progress);
    };
}

void panel_screen::command(const QString& title, std::function<ardfunc::command_outcome(ardfunc::ser_com&)> operation) {
    actions_.run_and_report<ardfunc::command_outcome>(this, title,
                                                      traced<ardfunc::command_outcome>(std::move(operation)),
                                                      desktop::silence_told::in_one_box);
}

void panel_screen::set_time() {
    if (follow_clock_->isChecked()) use_computer_time();  // the moment of the click
    const auto v = values_of({clock_.sec, clock_.mins, clock_.hour, clock_.day, clock_.month, clock_.year});
    if (!v) return;
    // Each number is within its field; the day must also be within its month,
    // or the unit would stamp its log with a date that does not exist.
    const int year = ardfunc::unit_year_zero + static_cast<int>((*v)[5]);
    const int month = static_cast<int>((*v)[4]);
    const int last_day = ardfunc::days_in_month(year, month);
    if ((*v)[3] > last_day) {
        clock_.day->refuse(QString("%1 %2 has %3 days. ").arg(QLocale::c().monthName(month)).arg(year).arg(last_day) +
                           range_text(clock_.day->low(), last_day));
        clock_.day->take_focus();
        return;
    }
    command("Set time", [v = *v](ardfunc::ser_com& port) {
        return ardfunc::set_time(port, v[0], v[1], v[2], v[3], v[4], v[5]);
    });
}

void panel_screen::set_water_mode() {
    if (water_mode_->currentIndex() < 0) {
        refuse_choice(water_mode_, "Choose a water mode.");
        return;
    }
    command("Water mode", [mode = water_mode_->currentIndex()](ardfunc::ser_com& port) {
        return ardfunc::change_water_mode(port, mode);
    });
}

void panel_screen::set_pump_constant() {
    const auto v = values_of({pump_constant_});
    if (!v) return;
    command("Pump constant",
            [pconst = (*v)[0]](ardfunc::ser_com& port) { return ardfunc::change_pump_const(port, pconst); });
}

void panel_screen::recalibrate_tank_sensor() {
    command("Recalibrate tank sensor", [](ardfunc::ser_com& port) { return ardfunc::recalib_tank_sensor(port); });
}

void panel_screen::reset_lockout() {
    command("Reset lockout", [](ardfunc::ser_com& port) { return ardfunc::lockout_reset(port); });
}

void panel_screen::set_cooldown(int pod) {
    const auto v = values_of({pods_[static_cast<std::size_t>(pod)].cooldown});
    if (!v) return;
    command("Cooldown time", [pod, cd = (*v)[0]](ardfunc::ser_com& port) { return ardfunc::set_pod_cd(port, pod, cd); });
}

void panel_screen::set_water_amount(int pod) {
    const auto v = values_of({pods_[static_cast<std::size_t>(pod)].water_amount});
    if (!v) return;
    command("Water per shot", [pod, amount = (*v)[0]](ardfunc::ser_com& port) {
        return ardfunc::set_pod_water_amount(port, pod, amount);
    });
}

void panel_screen::set_moisture_level(int pod) {
    const auto v = values_of({pods_[static_cast<std::size_t>(pod)].moisture});
    if (!v) return;
    const auto [lsb, msb] = ardfunc::int_split((*v)[0]);
    command("Minimum soil moisture", [pod, lsb, msb](ardfunc::ser_com& port) {
        return ardfunc::set_pod_moist_level(port, pod, lsb, msb);
    });
}

void panel_screen::water_now(int pod) {
    command("Water now", [pod](ardfunc::ser_com& port) { return ardfunc::force_water(port, pod); });
}

void panel_screen::assign_pods() {
    std::vector<long long> v;
    for (int pod = 0; pod < pod_count; ++pod) {
        QComboBox* slave = pods_[static_cast<std::size_t>(pod)].slave;
        if (slave->currentIndex() < 0) {
            refuse_choice(slave, QString("Choose the slave of pod %1.").arg(pod + 1));
            return;
        }
        v.push_back(slave->currentIndex());  // the wire counts from 0
    }
    command("Assign pods to slaves", [v](ardfunc::ser_com& port) {
        return ardfunc::change_pods_param(port, v[0], v[1], v[2], v[3], v[4], v[5]);
    });
}

void panel_screen::query(QLineEdit* shown, const QString& title,
                         std::function<ardfunc::reply_outcome(ardfunc::ser_com&)> ask,
                         std::function<QString(const QTime&, const ardfunc::reply&)> describe) {
    actions_.run<ardfunc::reply_outcome>(
        this, title,
        traced<ardfunc::reply_outcome>(std::move(ask)),
        [this, shown, describe = std::move(describe)](const ardfunc::reply_outcome& outcome) {
            shown->setText(describe(now_().time(), outcome.buf()));
            shown->setToolTip(received_text(outcome.buf()));
            shown->setCursorPosition(0);  // the time of reading first
            desktop::present(window(), ardfunc::report(outcome), desktop::silence_told::in_one_box);
        });
}

void panel_screen::read_slave_sensors() {
    const int slave = sensor_slave_->currentIndex();
    query(slave_sensors_reply_, "Read slave sensors",
          [slave](ardfunc::ser_com& port) { return ardfunc::slave_sensors(port, slave); },
          [](const QTime& at, const ardfunc::reply& reply) {
              return sensor_reply_text(at, ardfunc::history_event::slave_sensors, reply);
          });
}

void panel_screen::read_pod_sensors() {
    const int pod = sensor_pod_->currentIndex();
    query(pod_sensors_reply_, "Read pod sensors",
          [pod](ardfunc::ser_com& port) { return ardfunc::pod_sensors(port, pod); },
          [](const QTime& at, const ardfunc::reply& reply) {
              return sensor_reply_text(at, ardfunc::history_event::pod_sensors, reply);
          });
}

void panel_screen::read_parameters() {
    query(parameters_reply_, "Read parameters", [](ardfunc::ser_com& port) { return ardfunc::read_param(port); },
          parameters_text);
}

void panel_screen::dump_history() {
    if (actions_.busy() || !desktop::ready_to_write_logs(window(), logs_)) return;
    actions_.run_with_progress<ardfunc::dump_outcome>(
        this, "Dump master history",
        traced<ardfunc::dump_outcome>(
            [folder = logs_.path()](ardfunc::ser_com& port, const ardfunc::dump_progress& progress) {
                return ardfunc::dump_history_into(port, ardfunc::protocol::unit_form::master, folder, progress);
            }),
        [this](const ardfunc::dump_outcome& outcome) {
            desktop::present_dump_into(window(), outcome, logs_, show_log_, desktop::silence_told::in_one_box);
        });
}

void panel_screen::erase_history() {
    const auto answer = QMessageBox::question(this, "Erase master history",
                                              "Erase the master's history? Dump it first if you need it.",
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    command("Erase master history", [](ardfunc::ser_com& port) { return ardfunc::clean_master_his(port); });
}

}  // namespace master_panel
