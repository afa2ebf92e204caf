// SPDX-License-Identifier: GPL-3.0-or-later
// The panel's Watering and Pods groups: the master's settings, each Set one command.
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>

#include "ardfunc/commands.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/wire_values.hpp"
#include "held_values.hpp"
#include "master_panel/panel_screen.hpp"
#include "panel_widgets.hpp"

namespace master_panel {

using namespace widgets;

// Builds the two group boxes and connects their buttons to handlers that hand command() a title
// and a job to run on the port. The builders must run first, since the handlers and
// fill_parameters use the widgets they create. A handler takes its value from the widget before it
// calls command() and stops if there is none. Each group has its own refusal caption and its own
// held_values, which is told what was sent and, by fill_parameters, what the master reported.
QWidget* panel_screen::watering_group() {
    auto* group = new QGroupBox("&Watering", this);
    group->setObjectName("watering_group");
    auto* grid = new QGridLayout(group);
    watering_refusals_ = new refusal_caption(group);
    watering_refusals_->setObjectName("watering_refusal");
    // The protocol numbers the modes and names none of them.
    const ardfunc::protocol::field& mode = ardfunc::protocol::find_command("change_water_mode")->fields.at(0);
    water_mode_ = new QComboBox(group);
    water_mode_->setObjectName("water_mode");
    // The upper bound is included, so an item's index is its mode number: a high of 3 gives four
    // items, and index 3 is mode 3. set_water_mode sends the index and fill_parameters selects by
    // it, so an item put in front or a new order would break both.
    for (long long m = 0; m <= mode.high; ++m) water_mode_->addItem(QString("mode %1").arg(m));
    water_mode_->setToolTip(meaning_of("change_water_mode", 0) +
                            ", 0 to " + QString::number(mode.high) +
                            ".\nThe protocol gives the modes no names: see the master's own documentation.");
    water_mode_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    water_mode_->setPlaceholderText("choose");
    // Filling an empty combo box selects its first item, so the selection is taken away again
    // here. Otherwise mode 0 would look chosen, and Set would send it without anyone having picked
    // it.
    water_mode_->setCurrentIndex(-1);
    pump_constant_ = field("change_pump_const", 0, "pump_constant", watering_refusals_, group,
                           meaning_of("change_pump_const", 0));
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
    // The caption also spans the empty column 3, which takes the spare width, so a long refusal
    // has room beyond the controls.
    grid->addWidget(watering_refusals_, 3, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    watering_held_ = new held_values(group, "read");
    watering_held_->watch(water_mode_, "Water mode");
    watering_held_->watch(pump_constant_->edit(), "Pump constant");
    connect(set_mode, &QPushButton::clicked, this, [this] { set_water_mode(); });
    connect(set_pconst, &QPushButton::clicked, this, [this] { set_pump_constant(); });
    connect(recalibrate, &QPushButton::clicked, this, [this] { recalibrate_tank_sensor(); });
    connect(lockout, &QPushButton::clicked, this, [this] { reset_lockout(); });
    return group;
}

// Row 0 holds the headings, then comes one row per pod, then the assign button and the refusal
// caption. In a pod's row, columns 1 to 6 are three pairs of field and Set, column 7 is Water now
// and column 8 the slave menu. A column added here moves the headings, the assign button and the
// count of columns with it.
QWidget* panel_screen::pods_group() {
    auto* group = new QGroupBox("P&ods", this);
    group->setObjectName("pods_group");
    auto* grid = new QGridLayout(group);
    pods_refusals_ = new refusal_caption(group);
    pods_refusals_->setObjectName("pods_refusal");
    // Each heading stands over its field and that field's Set button, so that
    // the longest heading widens two columns, not one.
    const struct {
        const char* text;
        int column, span;
    } headings[] = {{"Cooldown time", 1, 2}, {"Water per shot", 3, 2}, {"Minimum soil moisture", 5, 2}, {"Slave", 8, 1}};
    for (const auto& h : headings) {
        grid->addWidget(new QLabel(QString("<b>%1</b>").arg(h.text), group), 0, h.column, 1, h.span);
    }
    // Columns 0 to 8 are in use. Column 9 stays empty and stretches, which keeps the rows to the
    // left, and the caption spans all ten.
    const int columns = 9;
    pods_held_ = new held_values(group, "slaves read");
    for (int pod = 0; pod < pod_count; ++pod) {
        const int row = pod + 1;
        // Object names count pods from 1 while the loop and the handlers count from 0: pod 0 gets
        // "pod1_cooldown".
        const QString name = QString("pod%1_").arg(pod + 1);
        pod_row& p = pods_[static_cast<std::size_t>(pod)];
        // Value 1 of the command, because value 0 is the pod's number. The last argument, counted
        // from 1, only serves the rule behind the field; the command itself is sent with the
        // number from 0.
        p.cooldown = field("set_pod_cd", 1, name + "cooldown", pods_refusals_, group, meaning_of("set_pod_cd", 1),
                           pod + 1);
        auto* set_cd = button("Set", name + "cooldown_set", group);
        p.water_amount = field("set_pod_water_amount", 1, name + "water_amount", pods_refusals_, group,
                               "Water per shot", pod + 1);
        auto* set_water = button("Set", name + "water_amount_set", group);
        p.moisture = field("set_pod_moist_level", 1, name + "moisture", pods_refusals_, group,
                           "The pod's minimum soil moisture level, one 16-bit number, as the pod sensors read "
                           "the soil moisture", pod + 1);
        auto* set_moisture = button("Set", name + "moisture_set", group);
        auto* water = button("Water now", name + "water_now", group);
        p.slave = unit_menu("Slave", name + "slave", group);
        p.slave->setPlaceholderText("choose");
        // unit_menu returns with its first slave selected. Clearing that makes assign_pods refuse
        // until a slave has been picked or read from the master.
        p.slave->setCurrentIndex(-1);
        p.slave->setToolTip(QString("The slave that serves pod %1; sent with the other five by \"Assign pods to "
                                    "slaves\"").arg(pod + 1));
        // Of a pod's controls only the slave menu is watched: fill_parameters brings back no other
        // pod value, and the handlers of the three number fields report nothing as sent.
        pods_held_->watch(p.slave, QString("Pod %1 slave").arg(pod + 1));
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
        // The pod number is captured by value, so each button keeps its own; a reference would
        // outlive the loop variable.
        connect(set_cd, &QPushButton::clicked, this, [this, pod] { set_cooldown(pod); });
        connect(set_water, &QPushButton::clicked, this, [this, pod] { set_water_amount(pod); });
        connect(set_moisture, &QPushButton::clicked, this, [this, pod] { set_moisture_level(pod); });
        connect(water, &QPushButton::clicked, this, [this, pod] { water_now(pod); });
    }
    auto* assign = button("Ass&ign pods to slaves", "assign_pods", group);
    assign->setToolTip("Sends the Slave column for all six pods at once");
    grid->addWidget(assign, pod_count + 1, 8);
    grid->addWidget(pods_refusals_, pod_count + 2, 0, 1, columns + 1);
    grid->setColumnStretch(columns, 1);
    connect(assign, &QPushButton::clicked, this, [this] { assign_pods(); });
    return group;
}

void panel_screen::set_water_mode() {
    if (water_mode_->currentIndex() < 0) {
        refuse_choice(water_mode_, watering_refusals_, "Water mode: choose one");
        return;
    }
    // The index is copied into the job at the click, so choosing another mode afterwards does not
    // alter this command.
    command(
        "Water mode",
        [mode = water_mode_->currentIndex()](ardfunc::ser_com& port) { return ardfunc::change_water_mode(port, mode); },
        [this] { watering_held_->sent(water_mode_); });
}

// One field is asked for, so its number is the first of the list. Without a list no command goes
// out. The pod handlers below follow the same pattern.
void panel_screen::set_pump_constant() {
    const auto v = values_of({pump_constant_});
    if (!v) return;
    command(
        "Pump constant", [pconst = (*v)[0]](ardfunc::ser_com& port) { return ardfunc::change_pump_const(port, pconst); },
        [this] { watering_held_->sent(pump_constant_->edit()); });
}

// No value goes with this command and no watched control depends on it, so nothing is marked as
// sent.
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
    // The level travels as two numbers, low byte first: 300 is 1 * 256 + 44, so lsb is 44 and msb
    // is 1.
    const auto [lsb, msb] = ardfunc::int_split((*v)[0]);
    command("Minimum soil moisture", [pod, lsb, msb](ardfunc::ser_com& port) {
        return ardfunc::set_pod_moist_level(port, pod, lsb, msb);
    });
}

void panel_screen::water_now(int pod) {
    command("Water now", [pod](ardfunc::ser_com& port) { return ardfunc::force_water(port, pod); });
}

// All or nothing: the first pod without a slave is refused and the method returns before
// command(), so no partial assignment is sent. Two pods may have the same slave, as the choices
// are not compared.
void panel_screen::assign_pods() {
    std::vector<long long> v;
    for (int pod = 0; pod < pod_count; ++pod) {
        QComboBox* slave = pods_[static_cast<std::size_t>(pod)].slave;
        if (slave->currentIndex() < 0) {
            refuse_choice(slave, pods_refusals_, QString("Pod %1 slave: choose one").arg(pod + 1));
            return;
        }
        // The item's data is sent, not its index, because fill_parameters may have appended a
        // slave outside the usual list. A value of 9 would then stand at index 6.
        v.push_back(slave->currentData().toLongLong());  // the wire counts from 0
    }
    // All six as shown: after Read parameters, changing one pod's slave is one change.
    command(
        "Assign pods to slaves",
        [v](ardfunc::ser_com& port) { return ardfunc::change_pods_param(port, v[0], v[1], v[2], v[3], v[4], v[5]); },
        [this] {
            // One command carried the whole column, so every menu is marked as sent, including
            // those left unchanged.
            for (const pod_row& p : pods_) pods_held_->sent(p.slave);
        });
}

// Walks the reply beside the protocol's layout and picks values by name, so bytes with other names
// are passed over. Controls whose byte did not come keep what they show.
void panel_screen::fill_parameters(const QTime& read_at, const ardfunc::reply& reply) {
    if (!ardfunc::is_complete(reply)) return;
    const std::span<const ardfunc::protocol::reply_byte> known = ardfunc::protocol::parameters_reply_layout();
    // Each group gets the time of reading only if at least one of its own values was in the reply.
    bool watering_read = false, pods_read = false;
    // Between the length byte and the end marker, each byte as the layout names it.
    for (std::size_t i = 1; i + 1 < reply->size() && i - 1 < known.size(); ++i) {
        // The layout leaves out the length byte, so byte i of the reply belongs to entry i - 1:
        // byte 1 is entry 0. The loop adds to i rather than subtracting from size(), which is
        // unsigned and would wrap on an empty reply.
        const std::string_view name = known[i - 1].value.name;
        const long long value = (*reply)[i];
        if (name == "pconst") {
            watering_held_->read(pump_constant_->edit(), value);
            // value() is called for its effect on the refusal; its result is dropped on purpose.
            if (!pump_constant_->refusal().isEmpty()) pump_constant_->value();  // the refusal spoke of the old text
            watering_read = true;
        } else if (name == "mode") {
            watering_held_->read(water_mode_, static_cast<int>(value));
            watering_read = true;
        } else if (name.starts_with("pod")) {
            // The last character gives the index: a name ending in 3 gives 2. One ending in 0
            // gives -1, which the cast turns into a huge number, so the size check below catches
            // it too.
            const auto pod = static_cast<std::size_t>(name.back() - '1');
            if (pod >= pods_.size()) continue;
            QComboBox* menu = pods_[pod].slave;
            // A slave the menu does not offer is shown as the master holds it.
            int at = menu->findData(value);
            // The new item carries the value as its data, so the next reading finds it and adds no
            // second one.
            if (at < 0) {
                menu->addItem(QString("Slave %1").arg(ardfunc::protocol::shown_number(value)), value);
                at = menu->count() - 1;
            }
            pods_held_->read(menu, at);
            pods_read = true;
        }
    }
    if (watering_read) watering_held_->read_at(read_at);
    if (pods_read) pods_held_->read_at(read_at);
}

}  // namespace master_panel
