// SPDX-License-Identifier: GPL-3.0-or-later
// The master's settings, actions and readings in groups, each button one exchange with the master.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>

#include "ardfunc/history_record.hpp"
#include "ardfunc/reply.hpp"
#include "ardfunc/sensor_watch.hpp"
#include "ardfunc/traced_port.hpp"
#include "desktop/action_runner.hpp"
#include "master_panel/local_clock.hpp"
#include "master_panel/number_field.hpp"
#include "window_basics/log_folder.hpp"

namespace master_panel {

class held_values;
class ticking_text;

// Opens a written history log for reading: the success box's "Show".
using log_opener = std::function<void(const QString& log_path)>;

inline constexpr int pod_count = 6;

class panel_screen final : public QWidget {
public:
    // Every exchange runs through `actions`, its bytes traced into `trace`;
    // the dump writes its log into `logs`, checked before anything is fetched.
    panel_screen(desktop::action_runner& actions, ardfunc::traced_port::sink trace, window_basics::log_folder& logs,
                 local_clock now = &QDateTime::currentDateTime, log_opener show_log = {}, QWidget* parent = nullptr);

    // The clock fields from the clock given at construction. While "Use this
    // computer's time" is on they follow it each second, and "Set time" sends
    // the moment of its click; editing a field turns it off. Nobody sees them
    // tick while the panel is hidden or its window minimized: they wait, and
    // show the time again when the panel does.
    void use_computer_time();

    void set_time();
    void set_water_mode();
    void set_pump_constant();
    void recalibrate_tank_sensor();
    void reset_lockout();
    void set_cooldown(int pod);  // pods counted from 0, as on the wire
    void set_water_amount(int pod);
    void set_moisture_level(int pod);
    void water_now(int pod);
    void assign_pods();
    void read_slave_sensors();
    void read_pod_sensors();
    void read_parameters();
    void dump_history();
    void erase_history();        // asks first
    void erase_slave_history();  // the chosen slave's, asking first

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The panel is on screen, not hidden or minimized.
    bool seen() const;
    struct pod_row {
        number_field* cooldown;
        number_field* water_amount;
        number_field* moisture;
        QComboBox* slave;  // Slave 1 to 6, nothing chosen at first
    };
    struct clock_fields {
        number_field* sec;
        number_field* mins;
        number_field* hour;
        number_field* day;
        number_field* month;
        number_field* year;
    };

    // Each group in a file of its own: panel_clock.cpp, panel_settings.cpp,
    // panel_sensors.cpp; the history's here in panel_screen.cpp.
    QWidget* clock_group();
    QWidget* watering_group();
    QWidget* pods_group();
    QWidget* sensors_group();
    QWidget* history_group();
    // The clock fields' texts from `t`, each only when it changes.
    void show_clock(const QDateTime& t);
    // The operation with the port traced, for the action runner.
    template <typename Outcome>
    desktop::action_runner::exchange<Outcome> traced(desktop::action_runner::exchange<Outcome> operation) const;
    template <typename Outcome>
    desktop::action_runner::exchange_with_progress<Outcome> traced(
        desktop::action_runner::exchange_with_progress<Outcome> operation) const;
    // What every exchange does first: a refusal in the status bar spoke of
    // input before this action, not of it.
    void starting_exchange();
    // An acknowledged command; its outcome presented, after `acknowledged`
    // ran when the unit acknowledged it.
    void command(const QString& title, std::function<ardfunc::command_outcome(ardfunc::ser_com&)> operation,
                 std::function<void()> acknowledged = {});
    // A query's reply into its read-only field, as `describe` words it, with
    // the bytes as they came in its tooltip; then `fill` takes it, when given.
    using reply_handler = std::function<void(const QTime& read_at, const ardfunc::reply&)>;
    void query(QLineEdit* shown, const QString& title, std::function<ardfunc::reply_outcome(ardfunc::ser_com&)> ask,
               std::function<QString(const QTime& read_at, const ardfunc::reply&)> describe, reply_handler fill = {});
    // The fields the parameters' reply holds a value of, filled from it.
    void fill_parameters(const QTime& read_at, const ardfunc::reply& reply);

    desktop::action_runner& actions_;
    ardfunc::traced_port::sink trace_;
    window_basics::log_folder& logs_;
    local_clock now_;
    log_opener show_log_;
    clock_fields clock_{};
    // The clock fields' texts as the clock changes them, in show_clock's order.
    std::array<ticking_text*, 6> clock_ticks_{};
    refusal_caption* clock_refusals_ = nullptr;
    refusal_caption* watering_refusals_ = nullptr;
    refusal_caption* pods_refusals_ = nullptr;
    refusal_caption* history_refusals_ = nullptr;
    QCheckBox* follow_clock_ = nullptr;
    QTimer* clock_tick_ = nullptr;
    bool filling_clock_ = false;  // the fields are changed by the clock, not edited
    QComboBox* water_mode_ = nullptr;
    number_field* pump_constant_ = nullptr;
    std::array<pod_row, pod_count> pods_{};
    // What the master holds of the Watering group's values and of the pods' slaves.
    held_values* watering_held_ = nullptr;
    held_values* pods_held_ = nullptr;
    QComboBox* sensor_slave_ = nullptr;
    QComboBox* sensor_pod_ = nullptr;
    QLineEdit* slave_sensors_reply_ = nullptr;
    QLineEdit* pod_sensors_reply_ = nullptr;
    QLineEdit* parameters_reply_ = nullptr;
    QComboBox* erase_slave_ = nullptr;
};

// "12:04:05  3 76 0 250  (03 4C 00 FA)", or "12:04:05  no reply".
QString reply_text(const QTime& read_at, const ardfunc::reply& reply);
// "12:04:05  Light 122 lux · air 22.0 °C · humidity 50.0 %" for a reading of
// `unit` in the layout of its history record; any other reply as reply_text
// words it, followed by why it is not one ("  a reading of slave 3", "  not in
// the expected layout").
QString sensor_reply_text(const QTime& read_at, const ardfunc::watched_unit& unit, const ardfunc::reply& reply);
// "12:04:05  pump constant 12 · water mode 1 · pod 1: Slave 1 · …": the
// parameters' bytes named as far as the protocol table knows them
// (protocol::parameters_reply_fields), any further ones counted ("byte 9:
// 7"); a reply that is not complete as reply_text words it.
QString parameters_text(const QTime& read_at, const ardfunc::reply& reply);

}  // namespace master_panel
