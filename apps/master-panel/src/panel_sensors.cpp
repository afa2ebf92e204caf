// SPDX-License-Identifier: GPL-3.0-or-later
// The panel's Sensors and parameters group: each query's reply read as far as its layout is known.
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

#include "ardfunc/commands.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/reply_text.hpp"
#include "ardfunc/traced_port.hpp"
#include "master_panel/panel_screen.hpp"
#include "panel_widgets.hpp"

namespace master_panel {

using namespace widgets;

namespace {

// Read-only rather than disabled, so a reply can still be selected and copied. The placeholder
// shows until query() first sets a text.
QLineEdit* reply_field(const QString& name, QWidget* parent) {
    auto* shown = new QLineEdit(parent);
    shown->setObjectName(name);
    shown->setReadOnly(true);
    shown->setPlaceholderText("not read yet");
    // Room for 64 digits. A longer reply runs out of sight on the right, because query() puts the
    // cursor back at the start, where the time stands.
    shown->setMinimumWidth(shown->fontMetrics().horizontalAdvance(QString(64, '0')));
    return shown;
}

}  // namespace

// The plain form, bytes without interpretation. With no reply at five past two it gives "14:05:00
// no reply".
QString reply_text(const QTime& read_at, const ardfunc::reply& reply) {
    const QString at = read_at.toString("HH:mm:ss");
    if (!reply) return at + "  no reply";
    return at + "  " + QString::fromStdString(ardfunc::trace_bytes_text(*reply));
}

// The words are the library's, as podctl prints them; the panel adds the time.
QString sensor_reply_text(const QTime& read_at, const ardfunc::watched_unit& unit, const ardfunc::reply& reply) {
    // An empty reply is passed on as well: unlike reply_text(), this leaves the wording of silence
    // to the library.
    return read_at.toString("HH:mm:ss") + "  " + QString::fromStdString(ardfunc::sensor_reply_text(unit, reply));
}

// Has the very parameters query() expects of its describe argument, so read_parameters() can pass
// it by name.
QString parameters_text(const QTime& read_at, const ardfunc::reply& reply) {
    return read_at.toString("HH:mm:ss") + "  " + QString::fromStdString(ardfunc::parameters_reply_text(reply));
}

// Lays out one row per query: the unit's menu, the button and the reply. The parameters row has no
// menu, because that query names no unit.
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
    // The reply column takes all the spare width, so a wider window shows more of a long reply.
    grid->setColumnStretch(2, 1);
    connect(read_slave, &QPushButton::clicked, this, [this] { read_slave_sensors(); });
    connect(read_pod, &QPushButton::clicked, this, [this] { read_pod_sensors(); });
    connect(read_params, &QPushButton::clicked, this, [this] { read_parameters(); });
    return group;
}

// The slave is read from the menu once and captured by both lambdas. If the menu changes while the
// exchange runs, the reply is still described as coming from the slave that was asked.
void panel_screen::read_slave_sensors() {
    const int slave = sensor_slave_->currentIndex();
    query(slave_sensors_reply_, "Read slave sensors",
          [slave](ardfunc::ser_com& port) { return ardfunc::slave_sensors(port, slave); },
          [slave](const QTime& at, const ardfunc::reply& reply) {
              // The event kind and the number together tell the library whose reply this is, and
              // so how to word it.
              return sensor_reply_text(at, {ardfunc::history_event::slave_sensors, slave}, reply);
          });
}

// Takes the same path as the slave query, with the pod's menu, field and event kind; here too the
// index is captured by value.
void panel_screen::read_pod_sensors() {
    const int pod = sensor_pod_->currentIndex();
    query(pod_sensors_reply_, "Read pod sensors",
          [pod](ardfunc::ser_com& port) { return ardfunc::pod_sensors(port, pod); },
          [pod](const QTime& at, const ardfunc::reply& reply) {
              return sensor_reply_text(at, {ardfunc::history_event::pod_sensors, pod}, reply);
          });
}

// The one query in this group that passes a fill callback. After the reply field is written,
// fill_parameters() gets the same time and reply, also when the reply is empty, so it has to
// handle that case.
void panel_screen::read_parameters() {
    query(
        parameters_reply_, "Read parameters", [](ardfunc::ser_com& port) { return ardfunc::read_param(port); },
        parameters_text, [this](const QTime& at, const ardfunc::reply& reply) { fill_parameters(at, reply); });
}

}  // namespace master_panel
