// SPDX-License-Identifier: GPL-3.0-or-later
// The master panel with real widgets and boxes against unit-sim playing the master on a pty.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "desktop/message_presenter.hpp"
#include "master_panel/master_panel_window.hpp"
#include "master_panel/path_label.hpp"
#include "program_info/version.hpp"
#include "qt_test_support/box_closer.hpp"
#include "viewer/viewer_window.hpp"
#include "window_basics/log_folder.hpp"
#include "test_support/csv_rows.hpp"
#include "test_support/file_size_limit.hpp"
#include "test_support/file_system_faults.hpp"
#include "test_support/refusal_cases.hpp"
#include "test_support/temp_folder.hpp"
#include "test_support/sim_process.hpp"

namespace charts {

void PrintTo(const chart_span& s, std::ostream* out) { *out << std::fixed << "[" << s.low << ", " << s.high << "]"; }

}  // namespace charts

using master_panel::master_panel_window;
using test_support::temp_folder;
using test_support::sim_process;
using test_support::csv_fields;
using test_support::csv_rows;

namespace {

using shown = std::vector<std::pair<QString, QString>>;

using qt_test_support::box_closer;

const QDateTime fixed_now(QDate(2026, 2, 3), QTime(12, 4, 5));

// unit-sim's log lines for requests, without its opening line.
std::vector<std::string> request_lines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("master with")) lines.push_back(line);
    }
    return lines;
}

class PanelTest : public testing::Test {
protected:
    // A window connected to a fresh unit-sim with the given arguments.
    master_panel_window& connect_to(std::vector<std::string> args) {
        args.insert(args.begin(), "--master");
        sim_ = std::make_unique<sim_process>(args);
        window_ = std::make_unique<master_panel_window>(std::chrono::milliseconds(150), [this] { return clock_(); },
                                                        logs_.path());
        window_->show();
        window_->findChild<QLineEdit*>("com_entry_port")->setText(QString::fromStdString(sim_->path()));
        click("ok_button");
        EXPECT_TRUE(window_->connected());
        QApplication::processEvents();  // the panel is shown once the event loop runs
        return *window_;
    }
    template <typename T>
    T* find(const QString& name) {
        return window_->findChild<T*>(name);
    }
    void type(const QString& field, const QString& text) { find<QLineEdit>(field + "_edit")->setText(text); }
    // Presses, then waits until the exchange it started has ended and its boxes are closed.
    void click(const QString& name) {
        auto* b = find<QAbstractButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->busy(); }, 20000));
    }
    std::vector<std::string> requests() { return request_lines(sim_->stop()); }
    // The clock fields in the order hour minute second day month year.
    QString clock_fields() {
        QStringList texts;
        for (const char* f : {"clock_hour", "clock_minute", "clock_second", "clock_day", "clock_month", "clock_year"}) {
            texts << find<QLineEdit>(QString(f) + "_edit")->text();
        }
        return texts.join(' ');
    }

    temp_folder logs_;  // where the window writes its logs
    QDateTime now_ = fixed_now;
    std::function<QDateTime()> clock_ = [this] { return now_; };  // the window's
    std::unique_ptr<sim_process> sim_;
    std::unique_ptr<master_panel_window> window_;
    box_closer boxes_;
};

struct action_case {
    const char* name;
    std::vector<std::string> sim_args;
    std::vector<std::pair<QString, QString>> typed;  // field, text
    QString button;
    std::vector<std::string> requests;  // the start of each line unit-sim logged
    shown boxes;
    QString reply_field = {};  // a query's, whose tooltip must hold the bytes the unit answered
    QString reply_shown = {};  // what that field then shows
    std::vector<std::pair<QString, QString>> chosen = {};  // menu, the item chosen in it
};

void PrintTo(const action_case& c, std::ostream* os) { *os << c.name; }

const std::pair<QString, QString> success(const QString& text) { return {"Success", text}; }
const std::pair<QString, QString> failed(const QString& text) { return {"Failed", text}; }
const std::pair<QString, QString> erase_question = {"Erase master history",
                                                    "Erase the master's history? Dump it first if you need it."};
std::pair<QString, QString> erase_slave_question(int slave) {
    return {"Erase slave history", QString("Erase the history of Slave %1? Dump it first if you need it.").arg(slave)};
}

std::vector<action_case> action_cases() {
    return {
        {"SetTimeFromThePrefilledClock", {}, {}, "set_time",
         {"set_time sec=5 mins=4 hour=12 day=3 month=2 year=26 -> ack"}, {success("Time set successfully.")}},
        {"SetTimeRefused", {"--fault", "short"}, {{"clock_year", "99"}}, "set_time",
         {"set_time sec=5 mins=4 hour=12 day=3 month=2 year=99 [short] -> 1 250"}, {failed("Time set failed.")}},
        {"WaterMode", {}, {}, "set_water_mode", {"change_water_mode mode=2 -> ack"}, {success("Mode changed.")}, {},
         {}, {{"water_mode", "mode 2"}}},
        {"WaterMode255", {}, {}, "set_water_mode", {"change_water_mode mode=255 -> ack"}, {success("Mode changed.")},
         {}, {}, {{"water_mode", "mode 255"}}},
        {"PumpConstant", {}, {{"pump_constant", "77"}}, "set_pump_constant", {"change_pump_const pconst=77 -> ack"},
         {success("Pump constant set successfully.")}},
        {"Recalibrate", {}, {}, "recalibrate_tank_sensor", {"recalib_tank_sensor -> ack"},
         {success("Calibrated successfully.")}},
        {"ResetLockoutRefused", {"--fault", "wrong-end"}, {}, "reset_lockout", {"lockout_reset [wrong end marker]"},
         {{"Warring", "Corrupt massage from master 3."}, failed("Lockout reset has failed.")}},
        {"CooldownOfPod3", {}, {{"pod3_cooldown", "90"}}, "pod3_cooldown_set", {"set_pod_cd pod_id=2 cd_time=90 -> ack"},
         {success("Cooldown time changed for pod 3.")}},
        {"WaterAmountOfPod2", {}, {{"pod2_water_amount", "300"}}, "pod2_water_amount_set",
         {"set_pod_water_amount pod_id=1 wat_amo=300 -> ack"},
         {success("Water amout per shot changed for pod 2.")}},
        {"MoistureOfPod6InTwoBytes", {}, {{"pod6_moisture", "1000"}}, "pod6_moisture_set",
         {"set_pod_moist_level pod_id=5 moi_lvl=1000 -> ack"},
         {success("Minimum soil moisture level is changed for pod 6.")}},
        {"WaterPod1Now", {}, {}, "pod1_water_now", {"force_water podid=0 -> ack"},
         {success("Watering operation success.")}},
        // A silent unit: one box, the operation's own, saying why.
        {"WaterPod4NowSilent", {"--fault", "silent"}, {}, "pod4_water_now", {"force_water podid=3 [silent]"},
         {failed("Watering operation failed.\n\n" + desktop::silent_unit_text)}},
        // The slave menus count from 1, as everywhere in the panel; the wire counts from 0.
        {"AssignPods",
         {},
         {},
         "assign_pods",
         {"change_pods_param pod1=1 pod2=1 pod3=2 pod4=2 pod5=3 pod6=0 -> ack"},
         {success("Pods assign to slaves successfully.")},
         {},
         {},
         {{"pod1_slave", "Slave 2"}, {"pod2_slave", "Slave 2"}, {"pod3_slave", "Slave 3"}, {"pod4_slave", "Slave 3"},
          {"pod5_slave", "Slave 4"}, {"pod6_slave", "Slave 1"}}},
        {"AssignPodsToSlave6", {}, {}, "assign_pods",
         {"change_pods_param pod1=5 pod2=5 pod3=5 pod4=5 pod5=5 pod6=5 -> ack"},
         {success("Pods assign to slaves successfully.")}, {}, {},
         {{"pod1_slave", "Slave 6"}, {"pod2_slave", "Slave 6"}, {"pod3_slave", "Slave 6"}, {"pod4_slave", "Slave 6"},
          {"pod5_slave", "Slave 6"}, {"pod6_slave", "Slave 6"}}},
        // unit-sim's first reading: light 121, air 21.75 °C, humidity 49 %; soil 18.25 °C, moisture 541.
        {"ReadSlaveSensors", {}, {}, "read_slave_sensors", {"slave_sensors slave=0 ->"}, {}, "slave_sensors_reply",
         "12:04:05  Light 121 lux · air 21.8 °C · humidity 49.0 %"},
        {"ReadPodSensors", {}, {}, "read_pod_sensors", {"pod_sensors pod=0 ->"}, {}, "pod_sensors_reply",
         "12:04:05  Soil 18.2 °C · moisture 541"},
        // The menus count from 1 and offer all six; the wire counts from 0.
        {"ReadSlave6Sensors", {}, {}, "read_slave_sensors", {"slave_sensors slave=5 ->"}, {}, "slave_sensors_reply",
         "12:04:05  Light 121 lux · air 21.8 °C · humidity 49.0 %", {{"sensor_slave", "Slave 6"}}},
        {"ReadPod6Sensors", {}, {}, "read_pod_sensors", {"pod_sensors pod=5 ->"}, {}, "pod_sensors_reply",
         "12:04:05  Soil 18.2 °C · moisture 541", {{"sensor_pod", "Pod 6"}}},
        // The last byte of the humidity missing: complete, but not a slave's reading.
        {"ReadSlaveSensorsShort", {"--fault", "short"}, {}, "read_slave_sensors", {"slave_sensors slave=0 [short] ->"},
         {}, "slave_sensors_reply",
         "12:04:05  10 0 121 0 0 174 65 0 0 68 250  (0A 00 79 00 00 AE 41 00 00 44 FA)  not in the expected layout"},
        {"ReadPodSensorsSilent", {"--fault", "silent"}, {}, "read_pod_sensors", {"pod_sensors pod=0 [silent]"},
         {{desktop::silent_unit_title, desktop::silent_unit_text}}, "pod_sensors_reply", "12:04:05  no reply"},
        {"ReadParameters", {}, {}, "read_parameters", {"read_param ->"}, {}, "parameters_reply",
         "12:04:05  pump constant 12 · water mode 1 · pod 1: Slave 1 · pod 2: Slave 1 · pod 3: Slave 2 · "
         "pod 4: Slave 2 · pod 5: Slave 3 · pod 6: Slave 3"},
        {"DumpMasterHistory", {"--records", "2"}, {}, "dump_history",
         {"dump_history position=76", "dump_history record k=0", "dump_history record k=1"},
         {success("History log dumped.")}},
        {"DumpSilent", {"--fault", "silent"}, {}, "dump_history", {"dump_history position="},
         {failed("Dump history has failed. No response.\n\n" + desktop::silent_unit_text)}},
        {"ReadSlaveSensorsSilent", {"--fault", "silent"}, {}, "read_slave_sensors", {"slave_sensors slave=0"},
         {{desktop::silent_unit_title, desktop::silent_unit_text}}},
        {"DumpOfAnAcknowledgement", {"--fault", "ack-instead"}, {}, "dump_history", {"dump_history position="},
         {failed("Dump history has failed. Wrong massage.")}},
        {"EraseAfterYes", {}, {}, "erase_history", {"clean_master_his -> ack"},
         {erase_question, success("Master log history erased")}},
        // Command 9: the slave as the menu counts it, the wire from 0.
        {"EraseSlave3AfterYes", {}, {}, "erase_slave_history", {"clean_slave_his salve=2 -> ack"},
         {erase_slave_question(3), success("Slave log history erased")}, {}, {}, {{"erase_slave", "Slave 3"}}},
        {"EraseSlave6Refused", {"--fault", "short"}, {}, "erase_slave_history", {"clean_slave_his salve=5 [short]"},
         {erase_slave_question(6), failed("Failed to erase history.")}, {}, {}, {{"erase_slave", "Slave 6"}}},
    };
}

class PanelActions : public PanelTest, public testing::WithParamInterface<action_case> {};

TEST_P(PanelActions, WriteTheirFrameAndShowTheLibrarysBoxes) {
    const action_case& c = GetParam();
    connect_to(c.sim_args);
    for (const auto& [field, text] : c.typed) type(field, text);
    for (const auto& [menu_name, item] : c.chosen) {
        auto* menu = find<QComboBox>(menu_name);
        const int at = menu->findText(item);
        ASSERT_GE(at, 0) << item.toStdString() << " is not offered";
        menu->setCurrentIndex(at);
    }
    click(c.button);
    const std::vector<std::string> lines = requests();
    ASSERT_EQ(lines.size(), c.requests.size()) << testing::PrintToString(lines);
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(c.requests[i])) << lines[i];
    EXPECT_EQ(boxes_.titles_and_texts(), c.boxes);
    if (!c.reply_field.isEmpty()) {
        auto* field = find<QLineEdit>(c.reply_field);
        EXPECT_EQ(field->text().toStdString(), c.reply_shown.toStdString());
        // The bytes unit-sim answered, in decimal, in the tooltip; its log names a reading after them.
        std::string answered = lines[0].substr(lines[0].find("-> ") + 3);
        answered = answered.substr(0, answered.find("  ("));
        if (answered == "(no answer)") {
            EXPECT_EQ(field->toolTip(), "Nothing came.");
        } else {
            EXPECT_TRUE(field->toolTip().startsWith(QString::fromStdString("Received " + answered + "  (")))
                << field->toolTip().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AgainstUnitSim, PanelActions, testing::ValuesIn(action_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Read parameters fills what the reply holds: unit-sim's master holds pump
// constant 12, water mode 1 and pods 1–6 on slaves 1 1 2 2 3 3. A reply one
// byte short holds no slave of pod 6; one byte long, a further byte, shown
// in the reply's field; none fills nothing.
struct parameters_case {
    const char* name;
    std::vector<std::string> sim_args;
    QString pump_constant, water_mode;
    QStringList slaves;  // pods 1–6
    QString watering_title, pods_title;
    QString reply_ends;
};

void PrintTo(const parameters_case& c, std::ostream* os) { *os << c.name; }

class PanelParameters : public PanelTest, public testing::WithParamInterface<parameters_case> {};

TEST_P(PanelParameters, ReadParametersFillsTheFieldsTheReplyHolds) {
    const parameters_case& c = GetParam();
    connect_to(c.sim_args);
    click("read_parameters");
    EXPECT_EQ(find<QLineEdit>("pump_constant_edit")->text(), c.pump_constant);
    EXPECT_EQ(find<QComboBox>("water_mode")->currentText(), c.water_mode);
    QStringList slaves;
    for (int pod = 1; pod <= 6; ++pod) slaves << find<QComboBox>(QString("pod%1_slave").arg(pod))->currentText();
    EXPECT_EQ(slaves, c.slaves);
    EXPECT_EQ(find<QGroupBox>("watering_group")->title(), c.watering_title);
    EXPECT_EQ(find<QGroupBox>("pods_group")->title(), c.pods_title);
    EXPECT_TRUE(find<QLineEdit>("parameters_reply")->text().endsWith(c.reply_ends))
        << find<QLineEdit>("parameters_reply")->text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    AgainstUnitSim, PanelParameters,
    testing::Values(
        parameters_case{"Whole", {}, "12", "mode 1", {"Slave 1", "Slave 1", "Slave 2", "Slave 2", "Slave 3", "Slave 3"},
                        "&Watering   read 12:04:05", "P&ods   slaves read 12:04:05", "pod 6: Slave 3"},
        parameters_case{"OneByteShort", {"--fault", "short"}, "12", "mode 1",
                        {"Slave 1", "Slave 1", "Slave 2", "Slave 2", "Slave 3", ""},
                        "&Watering   read 12:04:05", "P&ods   slaves read 12:04:05", "pod 5: Slave 3"},
        parameters_case{"OneByteLong", {"--fault", "long"}, "12", "mode 1",
                        {"Slave 1", "Slave 1", "Slave 2", "Slave 2", "Slave 3", "Slave 3"},
                        "&Watering   read 12:04:05", "P&ods   slaves read 12:04:05", "pod 6: Slave 3 · byte 9: 0"},
        parameters_case{"Silent", {"--fault", "silent"}, "", "", {"", "", "", "", "", ""}, "&Watering", "P&ods",
                        "12:04:05  no reply"}),
    [](const auto& info) { return std::string(info.param.name); });

// After a read, a field shows in italics that it no longer holds what the
// master holds, and its group counts such fields, until the field holds that
// value again or its Set is acknowledged. Assign sends the six slaves as
// shown: changing one pod's slave is one change.
TEST_F(PanelTest, AFieldChangedSinceTheReadIsMarkedUntilItIsSent) {
    connect_to({});
    click("read_parameters");
    auto* pods = find<QGroupBox>("pods_group");
    auto* pod3 = find<QComboBox>("pod3_slave");
    auto* pconst = find<QLineEdit>("pump_constant_edit");
    EXPECT_FALSE(pod3->font().italic());
    pod3->setCurrentIndex(pod3->findText("Slave 5"));
    EXPECT_TRUE(pod3->font().italic());
    EXPECT_FALSE(find<QComboBox>("pod4_slave")->font().italic());
    EXPECT_EQ(pods->title(), "P&ods   slaves read 12:04:05 · 1 changed since");
    EXPECT_TRUE(pods->toolTip().contains("Pod 3 slave (the master holds Slave 2)")) << pods->toolTip().toStdString();

    // The same number written otherwise is no change.
    type("pump_constant", " 012");
    EXPECT_FALSE(pconst->font().italic());
    type("pump_constant", "13");
    EXPECT_TRUE(pconst->font().italic());
    EXPECT_EQ(find<QGroupBox>("watering_group")->title(), "&Watering   read 12:04:05 · 1 changed since");

    now_ = now_.addSecs(60);
    click("assign_pods");
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{success("Pods assign to slaves successfully.")}));
    EXPECT_FALSE(pod3->font().italic());
    EXPECT_EQ(pods->title(), "P&ods   slaves read 12:04:05");
    EXPECT_TRUE(pconst->font().italic()) << "not sent";
    // Back to what the master held at the read: a change from what it holds now.
    pod3->setCurrentIndex(pod3->findText("Slave 2"));
    EXPECT_TRUE(pod3->font().italic());

    // A new read fills every field anew, none changed.
    click("read_parameters");
    EXPECT_FALSE(pod3->font().italic());
    EXPECT_FALSE(pconst->font().italic());
    EXPECT_EQ(pconst->text(), "12");
    EXPECT_EQ(pods->title(), "P&ods   slaves read 12:05:05");
    const std::vector<std::string> lines = requests();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[1].starts_with("change_pods_param pod1=0 pod2=0 pod3=4 pod4=1 pod5=2 pod6=2 -> ack")) << lines[1];
}

TEST_F(PanelTest, TheDumpWritesTheLogIntoTheWindowsFolderAndShowOpensIt) {
    connect_to({"--records", "3"});
    boxes_.press = "Show";  // the success box's: opens the log in the history viewer
    click("dump_history");
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "History log dumped."}}));
    const auto names = logs_.names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(names[0].starts_with("histoy log "));
    viewer::viewer_window* viewer = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* v = dynamic_cast<viewer::viewer_window*>(w); v != nullptr && v->isVisible()) viewer = v;
    }
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->on_show().logs.size(), 1u);
    EXPECT_EQ(viewer->on_show().records.size(), 3u);
    viewer->close();
}

TEST_F(PanelTest, TheNextStartOffersThePortThatOpenedAndTheSizeItClosedAt) {
    connect_to({});
    window_->resize(640, 480);
    window_->close();
    master_panel_window next(std::chrono::milliseconds(150), [this] { return now_; }, logs_.path());
    EXPECT_EQ(next.findChild<QLineEdit*>("com_entry_port")->text(), QString::fromStdString(sim_->path()));
    EXPECT_EQ(next.findChild<QLineEdit*>("com_entry_speed")->text(), "9600");
    EXPECT_EQ(next.size(), QSize(640, 480));
}

TEST_F(PanelTest, HelpAboutTellsTheVersionAndWhereLogsGo) {
    connect_to({});
    auto* about = window_->findChild<QAction*>("about");
    ASSERT_NE(about, nullptr);
    about->trigger();
    ASSERT_EQ(boxes_.seen.size(), 1u);
    EXPECT_EQ(boxes_.seen[0].title, "About Master panel");
    EXPECT_TRUE(boxes_.seen[0].text.contains(program_info::version));
    EXPECT_TRUE(boxes_.seen[0].text.contains(QString::fromStdString(logs_.path().string())));
    EXPECT_TRUE(boxes_.seen[0].text.contains("Master panel\""));  // the README's section
}

// Both erases ask first, No the default: answered No, nothing is sent.
TEST_F(PanelTest, EraseAnsweredNoSendsNothing) {
    connect_to({});
    boxes_.answer = QMessageBox::No;
    click("erase_history");
    find<QComboBox>("erase_slave")->setCurrentIndex(1);
    click("erase_slave_history");
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{erase_question, erase_slave_question(2)}));
    for (const auto& box : boxes_.seen) EXPECT_EQ(box.default_button, QMessageBox::No) << box.title.toStdString();
    EXPECT_TRUE(requests().empty());
}

// No slave chosen: nothing is asked or sent, the History group says why.
TEST_F(PanelTest, EraseSlaveHistoryWithoutASlaveIsRefusedBesideIt) {
    connect_to({});
    click("erase_slave_history");
    EXPECT_TRUE(boxes_.titles_and_texts().empty());
    EXPECT_EQ(find<QLabel>("history_refusal")->text(), "Erase slave history: choose the slave");
    EXPECT_EQ(window_->focusWidget(), find<QComboBox>("erase_slave"));
    find<QComboBox>("erase_slave")->setCurrentIndex(0);
    EXPECT_TRUE(find<QLabel>("history_refusal")->text().isEmpty());
    EXPECT_TRUE(requests().empty());
}

TEST_F(PanelTest, ClockFieldsComeFromTheInjectedClockAndRefresh) {
    connect_to({});
    auto* follow = find<QCheckBox>("use_computer_time");
    EXPECT_TRUE(follow->isChecked());
    EXPECT_EQ(clock_fields(), "12 4 5 3 2 26");
    now_ = QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58));
    type("clock_hour", "7");
    EXPECT_FALSE(follow->isChecked());  // editing a field turns it off
    click("use_computer_time");
    EXPECT_EQ(clock_fields(), "23 59 58 31 12 31");
    now_ = QDateTime(QDate(2100, 1, 9), QTime(0, 0, 0));
    click("use_computer_time");
    click("use_computer_time");
    EXPECT_EQ(clock_fields(), "0 0 0 9 1 00");
}

TEST_F(PanelTest, TheClockFieldsTickWhileTheyFollowTheComputersTime) {
    connect_to({});
    now_ = QDateTime(QDate(2026, 2, 3), QTime(12, 5, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clock_fields() == "12 5 0 3 2 26"; }, 3000)) << clock_fields().toStdString();
    click("use_computer_time");  // off: the fields stay as they are
    now_ = QDateTime(QDate(2026, 2, 3), QTime(12, 6, 0));
    QTest::qWait(1200);
    EXPECT_EQ(clock_fields(), "12 5 0 3 2 26");
}

// Nobody sees the clock fields while the connect screen is back or the window
// is minimized: they do not tick, and show the time at once when seen again.
TEST_F(PanelTest, TheClockFieldsRestWhileNobodySeesThem) {
    connect_to({});
    auto* tick = find<QTimer>("clock_tick");
    ASSERT_TRUE(tick->isActive());
    find<QAction>("disconnect")->trigger();
    EXPECT_FALSE(tick->isActive());
    now_ = QDateTime(QDate(2026, 2, 3), QTime(13, 0, 0));
    window_->open_com(QString::fromStdString(sim_->path()), "9600");
    QApplication::processEvents();
    EXPECT_TRUE(tick->isActive());
    EXPECT_EQ(clock_fields(), "13 0 0 3 2 26");
    window_->showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(tick->isActive());
    now_ = QDateTime(QDate(2026, 2, 3), QTime(14, 0, 0));
    window_->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(tick->isActive());
    EXPECT_EQ(clock_fields(), "14 0 0 3 2 26");
}

// Records which widgets are painted, and where.
class paint_spy final : public QObject {
public:
    paint_spy() { QApplication::instance()->installEventFilter(this); }
    ~paint_spy() override { QApplication::instance()->removeEventFilter(this); }
    std::vector<std::pair<QString, QRect>> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted.emplace_back(watched->objectName(), static_cast<QPaintEvent*>(event)->region().boundingRect());
        }
        return false;
    }
};

// At rest the clock's tick is all that happens: each second repaints the text
// of the fields that changed, inside their frames, and nothing else; what it
// leaves on screen is what the field's own painting gives.
TEST_F(PanelTest, AClockTickRepaintsTheChangedTextAloneAsTheFieldPaintsIt) {
    connect_to({});
    QApplication::processEvents();
    const auto tick_to = [&](const QTime& t) {
        now_ = QDateTime(now_.date(), t);
        window_->panel()->use_computer_time();
        QApplication::processEvents();
    };
    tick_to(QTime(12, 5, 6));  // the first tick of each field checks the field's own painting once
    const auto on_screen = [&](QLineEdit* edit) {
        const QPoint at = edit->mapTo(window_.get(), QPoint(0, 0));
        return window_->screen()->grabWindow(window_->winId(), at.x(), at.y(), edit->width(), edit->height()).toImage();
    };
    struct row {
        QTime to;
        std::vector<QString> changed;
    };
    for (const row& r : {row{QTime(12, 5, 7), {"clock_second_edit"}},
                         row{QTime(12, 6, 0), {"clock_second_edit", "clock_minute_edit"}}}) {
        paint_spy spy;
        tick_to(r.to);
        std::vector<QString> painted;
        for (const auto& [name, where] : spy.painted) {
            painted.push_back(name);
            const QRect inside = find<QLineEdit>(name)->rect().adjusted(1, 1, -1, -1);
            EXPECT_TRUE(inside.contains(where)) << name.toStdString() << " painted to its frame";
        }
        EXPECT_EQ(painted, r.changed);
        for (const QString& name : r.changed) {
            auto* edit = find<QLineEdit>(name);
            const QImage ticked = on_screen(edit);
            edit->repaint();
            EXPECT_EQ(ticked, on_screen(edit)) << name.toStdString();
        }
    }
    EXPECT_EQ(clock_fields(), "12 6 0 3 2 26");
}

TEST_F(PanelTest, SetTimeSendsTheMomentOfTheClickUntilAFieldIsEdited) {
    connect_to({});
    now_ = QDateTime(QDate(2026, 2, 3), QTime(12, 9, 50));  // before any tick
    click("set_time");
    auto* hour = find<QLineEdit>("clock_hour_edit");
    hour->setFocus();
    hour->selectAll();
    QTest::keyClicks(hour, "7");
    EXPECT_FALSE(find<QCheckBox>("use_computer_time")->isChecked());
    now_ = QDateTime(QDate(2026, 2, 4), QTime(13, 0, 0));
    click("set_time");
    const std::vector<std::string> lines = requests();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "set_time sec=50 mins=9 hour=12 day=3 month=2 year=26 -> ack");
    EXPECT_EQ(lines[1], "set_time sec=50 mins=9 hour=7 day=3 month=2 year=26 -> ack");
}

TEST_F(PanelTest, EnterInAFieldPressesItsSet) {
    connect_to({});
    type("pod3_cooldown", "90");
    QTest::keyClick(find<QLineEdit>("pod3_cooldown_edit"), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->busy(); }, 20000));
    type("pump_constant", "77");
    QTest::keyClick(find<QLineEdit>("pump_constant_edit"), Qt::Key_Enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->busy(); }, 20000));
    type("clock_year", "27");
    QTest::keyClick(find<QLineEdit>("clock_year_edit"), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->busy(); }, 20000));
    EXPECT_EQ(requests(), (std::vector<std::string>{"set_pod_cd pod_id=2 cd_time=90 -> ack",
                                                    "change_pump_const pconst=77 -> ack",
                                                    "set_time sec=5 mins=4 hour=12 day=3 month=2 year=27 -> ack"}));
}

// The refusal names the field, beside it in its group's caption line, in its
// tooltip and in the status bar, and moves nothing under the mouse.
TEST_F(PanelTest, ANumberOutsideItsFieldIsRefusedBesideItAndNothingIsSent) {
    connect_to({});
    auto* field = find<master_panel::number_field>("pod2_water_amount");
    auto* pods_caption = find<QLabel>("pods_refusal");
    const QString refusal = "Pod 2 water per shot: enter 0–65535 mL";
    const QPoint below = find<QWidget>("pod3_water_amount")->mapTo(window_.get(), QPoint(0, 0));
    const QRect caption_at = pods_caption->geometry();
    EXPECT_TRUE(pods_caption->isVisible());
    EXPECT_TRUE(pods_caption->text().isEmpty());
    for (const QString text : {"70000", "-1", "3e2", ""}) {
        type("pod2_water_amount", text);
        click("pod2_water_amount_set");
        EXPECT_EQ(field->refusal(), refusal) << text.toStdString();
        EXPECT_EQ(pods_caption->text(), refusal);
        EXPECT_EQ(window_->focusWidget(), find<QLineEdit>("pod2_water_amount_edit"));
        EXPECT_EQ(window_->statusBar()->currentMessage(), refusal);
        EXPECT_TRUE(field->edit()->toolTip().startsWith(refusal + "\n"));
        EXPECT_EQ(find<QWidget>("pod3_water_amount")->mapTo(window_.get(), QPoint(0, 0)), below);
        EXPECT_EQ(pods_caption->geometry(), caption_at);
    }
    // Another field set meanwhile: the status bar no longer speaks of the
    // refusal; the field and its caption do until it is put right.
    type("pod3_cooldown", "90");
    click("pod3_cooldown_set");
    EXPECT_TRUE(window_->statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(pods_caption->text(), refusal);
    type("pod2_water_amount", "300");
    click("pod2_water_amount_set");
    EXPECT_TRUE(field->refusal().isEmpty());
    EXPECT_TRUE(pods_caption->text().isEmpty());
    // Several fields at once: every refused one says so, the first has the focus.
    type("clock_minute", "60");
    type("clock_month", "0");
    click("set_time");
    EXPECT_EQ(find<master_panel::number_field>("clock_minute")->refusal(), "Minute: enter 0–59 min");
    EXPECT_EQ(find<master_panel::number_field>("clock_month")->refusal(), "Month: enter 1–12");
    EXPECT_EQ(find<QLabel>("clock_refusal")->text(), "Minute: enter 0–59 min   ·   Month: enter 1–12");
    EXPECT_TRUE(find<master_panel::number_field>("clock_hour")->refusal().isEmpty());
    EXPECT_EQ(window_->focusWidget(), find<QLineEdit>("clock_minute_edit"));
    EXPECT_EQ(window_->statusBar()->currentMessage(), "Minute: enter 0–59 min");
    type("clock_minute", "7");
    EXPECT_FALSE(find<master_panel::number_field>("clock_minute")->refusal().isEmpty());  // until typed by hand
    QTest::keyClicks(find<QLineEdit>("clock_minute_edit"), "8");
    EXPECT_TRUE(find<master_panel::number_field>("clock_minute")->refusal().isEmpty());
    EXPECT_EQ(find<QLabel>("clock_refusal")->text(), "Month: enter 1–12");
    EXPECT_TRUE(window_->statusBar()->currentMessage().isEmpty());
    // A drop-down with nothing chosen: nothing is sent.
    click("set_water_mode");
    EXPECT_EQ(window_->statusBar()->currentMessage(), "Water mode: choose one");
    EXPECT_EQ(find<QLabel>("watering_refusal")->text(), "Water mode: choose one");
    EXPECT_EQ(window_->focusWidget(), find<QComboBox>("water_mode"));
    click("assign_pods");
    EXPECT_EQ(window_->statusBar()->currentMessage(), "Pod 1 slave: choose one");
    EXPECT_EQ(pods_caption->text(), "Pod 1 slave: choose one");
    EXPECT_EQ(window_->focusWidget(), find<QComboBox>("pod1_slave"));
    find<QComboBox>("pod1_slave")->setCurrentIndex(0);
    EXPECT_TRUE(pods_caption->text().isEmpty());
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{success("Cooldown time changed for pod 3."),
                                                success("Water amout per shot changed for pod 2.")}));
    EXPECT_EQ(requests(), (std::vector<std::string>{"set_pod_cd pod_id=2 cd_time=90 -> ack",
                                                    "set_pod_water_amount pod_id=1 wat_amo=300 -> ack"}));
}

struct date_case {
    const char* name;
    int day, month, year;  // as typed, the year as 20YY
    QString refused_field = {};  // empty when the date is sent
    QString refusal = {};
};

void PrintTo(const date_case& c, std::ostream* os) { *os << c.name; }

class PanelDates : public PanelTest, public testing::WithParamInterface<date_case> {};

// A date that does not exist is refused beside its field like a number out of
// range, and nothing is written; one that exists is sent as typed.
TEST_P(PanelDates, OnlyDatesThatExistAreSent) {
    const date_case& c = GetParam();
    connect_to({});
    type("clock_day", QString::number(c.day));
    type("clock_month", QString::number(c.month));
    type("clock_year", QString::number(c.year));
    click("set_time");
    const std::vector<std::string> lines = requests();
    if (c.refused_field.isEmpty()) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with("set_time sec=5 mins=4 hour=12 day=" + std::to_string(c.day) +
                                         " month=" + std::to_string(c.month) + " year=" + std::to_string(c.year) +
                                         " -> ack"))
            << lines[0];
        EXPECT_EQ(boxes_.titles_and_texts(), shown{success("Time set successfully.")});
        return;
    }
    EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
    EXPECT_TRUE(boxes_.titles_and_texts().empty());
    for (const char* f : {"clock_hour", "clock_minute", "clock_second", "clock_day", "clock_month", "clock_year"}) {
        const QString refusal = find<master_panel::number_field>(f)->refusal();
        EXPECT_EQ(refusal.toStdString(), f == c.refused_field ? c.refusal.toStdString() : "") << f;
    }
    EXPECT_EQ(window_->focusWidget(), find<QLineEdit>(c.refused_field + "_edit"));
}

INSTANTIATE_TEST_SUITE_P(
    ByCalendar, PanelDates,
    testing::Values(date_case{"LeapDayOf2028", 29, 2, 28},
                    date_case{"LeapDayOf2000", 29, 2, 0},  // 2000 was a leap year, 1900 was not
                    date_case{"LeapDayOf2026", 29, 2, 26, "clock_day", "Day: February 2026 has 28 days; enter 1–28"},
                    date_case{"April31", 31, 4, 26, "clock_day", "Day: April 2026 has 30 days; enter 1–30"},
                    date_case{"December31", 31, 12, 26},
                    date_case{"Day0", 0, 2, 26, "clock_day", "Day: enter 1–31"},
                    date_case{"Month0", 3, 0, 26, "clock_month", "Month: enter 1–12"},
                    date_case{"Month13", 3, 13, 26, "clock_month", "Month: enter 1–12"}),
    [](const auto& info) { return std::string(info.param.name); });

// The panel's fields for a command's values as people give them, "{}" the
// pod, and the button that sends them.
struct panel_form {
    const char* command;
    std::vector<QString> fields;
    QString button;
};
const panel_form panel_forms[] = {
    {"set_time", {"clock_second", "clock_minute", "clock_hour", "clock_day", "clock_month", "clock_year"}, "set_time"},
    {"change_pump_const", {"pump_constant"}, "set_pump_constant"},
    {"set_pod_cd", {"", "pod{}_cooldown"}, "pod{}_cooldown_set"},
    {"set_pod_water_amount", {"", "pod{}_water_amount"}, "pod{}_water_amount_set"},
    {"set_pod_moist_level", {"", "pod{}_moisture"}, "pod{}_moisture_set"},
};

class PanelRefusals : public PanelTest, public testing::WithParamInterface<test_support::refusal_case> {};

// The refusals podctl gives, the panel gives beside the field, in the same
// words, and sends nothing (one table of cases for both).
TEST_P(PanelRefusals, AreTheSharedRulesWords) {
    const test_support::refusal_case& r = GetParam();
    const auto form = std::find_if(std::begin(panel_forms), std::end(panel_forms),
                                   [&r](const panel_form& f) { return std::string_view(f.command) == r.command; });
    ASSERT_NE(form, std::end(panel_forms)) << r.command;
    connect_to({});
    // A pod's own values sit in that pod's row: its first value names the row.
    const auto named = [&](QString name) { return name.replace("{}", QString::fromStdString(r.typed.front())); };
    for (std::size_t i = 0; i < form->fields.size(); ++i) {
        if (!form->fields[i].isEmpty()) type(named(form->fields[i]), QString::fromStdString(r.typed[i]));
    }
    click(named(form->button));
    EXPECT_EQ(find<master_panel::number_field>(named(QString::fromStdString(r.panel_field)))->refusal().toStdString(),
              r.refusal);
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(boxes_.titles_and_texts().empty());
}

std::vector<test_support::refusal_case> panel_refusal_cases() {
    std::vector<test_support::refusal_case> cases;
    for (const auto& c : test_support::refusal_cases()) {
        if (!c.panel_field.empty()) cases.push_back(c);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SharedRules, PanelRefusals, testing::ValuesIn(panel_refusal_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PanelTest, TrafficPaneShowsTheLineAndSavesIt) {
    connect_to({});
    auto* pane = window_->traffic();
    EXPECT_FALSE(pane->isVisible());
    find<QAction>("view_traffic")->trigger();
    EXPECT_TRUE(pane->isVisible());
    type("pod2_water_amount", "300");
    click("pod2_water_amount_set");
    QApplication::processEvents();
    const QStringList lines = pane->text().split('\n');
    ASSERT_EQ(lines.size(), 2);
    // Pods as the panel counts them, the wire's numbers in the bytes.
    EXPECT_TRUE(lines[0].endsWith("  -> set_pod_water_amount pod_id=Pod 2 wat_amo=300  6 1 44 1 0 0 0  (06 01 2C 01 00 00 00)")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("  <- ack  2 55 250  (02 37 FA)")) << lines[1].toStdString();
    EXPECT_TRUE(QTime::fromString(lines[0].left(12), "HH:mm:ss.zzz").isValid());
    QString why;
    ASSERT_TRUE(pane->save_to(QString::fromStdString((logs_.path() / "traffic.txt").string()), why));
    EXPECT_EQ(test_support::read_file(logs_.path() / "traffic.txt"), (lines.join('\n') + '\n').toStdString());
    find<QPushButton>("traffic_clear")->click();
    EXPECT_TRUE(pane->text().isEmpty());
}

TEST_F(PanelTest, TrafficSavedOnAFullDiskOrIntoNoFolderSaysWhyAndKeepsTheEarlierFile) {
    connect_to({});
    auto* pane = window_->traffic();
    pane->add_line(std::string(100, '>'));
    QApplication::processEvents();
    const struct {
        bool full_disk;  // else the folder is gone
        const char* reason;
    } rows[] = {{true, "File too large"}, {false, "No such file or directory"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reason);
        const auto in = row.full_disk ? logs_.path() : logs_.path() / "gone";
        const QString path = QString::fromStdString((in / "traffic.txt").string());
        if (row.full_disk) std::ofstream(in / "traffic.txt", std::ios::binary) << "earlier traffic";
        QString why;
        {
            std::optional<test_support::file_size_limit> full;
            if (row.full_disk) full.emplace(40);
            EXPECT_FALSE(pane->save_to(path, why));
        }
        EXPECT_EQ(why, path + ": " + row.reason);
        if (row.full_disk) {
            EXPECT_EQ(test_support::read_file(in / "traffic.txt"), "earlier traffic");
        }
    }
    EXPECT_EQ(logs_.names(), (std::vector<std::string>{"traffic.txt"}));
}

TEST_F(PanelTest, TrafficFollowsNewLinesOnlyWhileScrolledToTheBottom) {
    window_ = std::make_unique<master_panel_window>();
    window_->resize(800, 600);
    window_->show();
    find<QAction>("view_traffic")->trigger();
    QApplication::processEvents();  // the pane laid out at its first size
    master_panel::traffic_pane* pane = window_->traffic();
    QScrollBar* bar = pane->findChild<QPlainTextEdit*>("traffic_lines")->verticalScrollBar();
    const auto add = [&](int n) {
        for (int i = 0; i < n; ++i) pane->add_line("line " + std::to_string(i));
        QApplication::processEvents();
    };
    add(200);
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(10);  // the user scrolled up to read
    add(5);
    EXPECT_EQ(bar->value(), 10);
    bar->setValue(bar->maximum());
    add(5);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// Behind the Watch's tab Traffic follows new lines as it does in front, the
// window resized meanwhile or not: brought back, it shows the newest;
// scrolled up before, it stays where the user left it.
TEST_F(PanelTest, TrafficFollowsNewLinesWhileHiddenBehindTheWatchTab) {
    connect_to({});
    window_->resize(800, 600);
    find<QAction>("view_traffic")->trigger();
    QApplication::processEvents();
    master_panel::traffic_pane* pane = window_->traffic();
    QScrollBar* bar = pane->findChild<QPlainTextEdit*>("traffic_lines")->verticalScrollBar();
    const auto add = [&](int n) {
        for (int i = 0; i < n; ++i) pane->add_line("line " + std::to_string(i));
        QApplication::processEvents();
    };
    const auto behind_the_watch = [&](int lines, QSize window) {
        find<QAction>("view_watch")->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(pane->visibleRegion().isEmpty());
        add(lines);
        window_->resize(window);
        QApplication::processEvents();
        pane->raise();
        QApplication::processEvents();
        ASSERT_FALSE(pane->visibleRegion().isEmpty());
        find<QAction>("view_watch")->trigger();  // closed, for the next time
        QApplication::processEvents();
    };
    add(200);
    ASSERT_EQ(bar->value(), bar->maximum());
    for (const QSize size : {QSize(800, 600), QSize(800, 900), QSize(800, 500)}) {
        behind_the_watch(100, size);
        EXPECT_EQ(bar->value(), bar->maximum()) << size.height();
    }
    bar->setValue(10);
    behind_the_watch(100, QSize(800, 700));
    EXPECT_EQ(bar->value(), 10);
}

TEST_F(PanelTest, ThePanelFitsAnEightHundredPixelWindowWithoutScrollingSideways) {
    connect_to({});
    window_->resize(800, 600);
    QApplication::processEvents();
    auto* area = qobject_cast<QScrollArea*>(window_->centralWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
    // Every pod row's last control is inside the window, not past its edge.
    const QWidget* slave = find<QWidget>("pod1_slave");
    EXPECT_LE(slave->mapTo(window_.get(), QPoint(slave->width(), 0)).x(), window_->width());
}

// The connection stays at the status bar's right whatever passes at its left
// (a menu's tip, a refusal).
TEST_F(PanelTest, TheConnectionIsAlwaysInTheStatusBar) {
    connect_to({});
    auto* connection = find<QLabel>("connection_status");
    const QString connected = QString("Connected to %1 at 9600 Bd").arg(QString::fromStdString(sim_->path()));
    EXPECT_EQ(connection->text(), connected);
    window_->statusBar()->showMessage("a menu item's tip");
    EXPECT_TRUE(connection->isVisible());
    EXPECT_EQ(connection->text(), connected);
}

// View → Watch brings the Watch in front of Traffic, and each pane starts at
// a share of the window that leaves most of it to the panel.
TEST_F(PanelTest, ViewWatchShowsTheWatchAndThePanesLeaveThePanelRoom) {
    connect_to({});
    window_->resize(800, 600);
    QApplication::processEvents();
    find<QAction>("view_traffic")->trigger();
    QApplication::processEvents();
    find<QAction>("view_watch")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(window_->watch()->visibleRegion().isEmpty());
    EXPECT_TRUE(window_->traffic()->visibleRegion().isEmpty());
    const int height = window_->height();
    EXPECT_GE(window_->centralWidget()->height(), height / 3) << "the panel keeps its share";
    EXPECT_GE(window_->watch()->height(), height / 4);
    EXPECT_LE(window_->watch()->height(), height / 2);
}

// The master's port gone while nothing was asked of it: Traffic says so in
// the trace's words, once.
TEST_F(PanelTest, TrafficTellsAPortLostWhileIdle) {
    connect_to({});
    find<QAction>("view_traffic")->trigger();
    sim_->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->connected(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->traffic()->text().contains("  port lost: "); }, 20000));
    QApplication::processEvents();
    EXPECT_EQ(window_->traffic()->text().count("  port lost: "), 1);
}

TEST_F(PanelTest, TrafficPaneTellsTheStaleBytesDiscardedBeforeARequest) {
    connect_to({"--fault", "trailing-garbage"});
    click("read_parameters");
    click("read_parameters");
    QApplication::processEvents();
    EXPECT_TRUE(window_->traffic()->text().contains("  discarded 2 stale bytes: 0 85  (00 55)\n"))
        << window_->traffic()->text().toStdString();
}

TEST_F(PanelTest, AMasterGoneMidActionReturnsToTheConnectScreen) {
    connect_to({"--fault", "hang-up"});
    click("read_parameters");
    ASSERT_EQ(boxes_.titles_and_texts().size(), 1u);
    EXPECT_EQ(boxes_.titles_and_texts()[0], (std::pair<QString, QString>{"Error", "The connection to the COM port was lost."}));
    EXPECT_FALSE(window_->connected());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window_->panel()->isVisible());
    EXPECT_EQ(find<QLineEdit>("com_entry_port")->text(), QString::fromStdString(sim_->path()));
}

TEST_F(PanelTest, AfterAHangUpTheConnectScreenIsCentredAndTheTypedPanelComesBack) {
    connect_to({"--fault", "hang-up"});
    type("pod2_water_amount", "300");
    find<QComboBox>("water_mode")->setCurrentIndex(7);
    find<QComboBox>("pod4_slave")->setCurrentIndex(2);
    master_panel::panel_screen* panel = window_->panel();
    click("read_parameters");
    ASSERT_FALSE(window_->connected());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the first connect screen
    QApplication::processEvents();  // the new one laid out
    QWidget* screen = find<QLineEdit>("com_entry_port")->parentWidget();  // the connect screen
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->size(), screen->sizeHint());
    const QRect area = window_->centralWidget()->rect();
    EXPECT_LE((screen->geometry().center() - area.center()).manhattanLength(), 2);
    EXPECT_LT(screen->width(), area.width());
    // The same unit back: its line works again, the panel is as it was left.
    sim_ = std::make_unique<sim_process>(std::vector<std::string>{"--master"});
    find<QLineEdit>("com_entry_port")->setText(QString::fromStdString(sim_->path()));
    click("ok_button");
    ASSERT_TRUE(window_->connected());
    QApplication::processEvents();
    EXPECT_EQ(window_->panel(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isEnabled());
    EXPECT_EQ(find<QLineEdit>("pod2_water_amount_edit")->text(), "300");
    EXPECT_EQ(find<QComboBox>("water_mode")->currentText(), "mode 7");
    EXPECT_EQ(find<QComboBox>("pod4_slave")->currentText(), "Slave 3");
    click("pod2_water_amount_set");
    EXPECT_EQ(requests(), (std::vector<std::string>{"set_pod_water_amount pod_id=1 wat_amo=300 -> ack"}));
}

TEST_F(PanelTest, ConnectScreenAsSlaveConfigHasIt) {
    window_ = std::make_unique<master_panel_window>();
    EXPECT_EQ(window_->windowTitle(), "Master panel");
    EXPECT_EQ(find<QLineEdit>("com_entry_port")->text(), "3");
    EXPECT_EQ(find<QLineEdit>("com_entry_speed")->text(), "9600");
    find<QLineEdit>("com_entry_port")->setText("/nonexistent/unit");
    click("ok_button");
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Error", "Can't open this COM port."}}));
    EXPECT_FALSE(window_->connected());
}

TEST_F(PanelTest, EnterInAConnectScreenEntryPressesOk) {
    for (const char* entry : {"com_entry_port", "com_entry_speed"}) {
        SCOPED_TRACE(entry);
        sim_ = std::make_unique<sim_process>(std::vector<std::string>{"--master"});
        window_ = std::make_unique<master_panel_window>(std::chrono::milliseconds(150), clock_, logs_.path());
        window_->show();
        // Blanks around what is typed are no part of the port's name.
        find<QLineEdit>("com_entry_port")->setText(" " + QString::fromStdString(sim_->path()) + " ");
        QTest::keyClick(find<QLineEdit>(entry), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->busy(); }, 20000));
        EXPECT_TRUE(window_->connected());
        EXPECT_TRUE(boxes_.seen.empty());
    }
}

TEST_F(PanelTest, TheStatusBarNamesTheLogFolderAndFileLogFolderChangesIt) {
    connect_to({"--records", "2"});
    auto* label = find<QLabel>("log_folder_label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Logs: " + QString::fromStdString(logs_.path().string()));
    auto* entry = find<QAction>("log_folder");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), "Log folder…");
    temp_folder other;
    window_basics::ask_for_folders_with([&](QWidget*, const std::filesystem::path&) { return other.path(); });
    entry->trigger();
    window_basics::ask_for_folders_with({});
    EXPECT_EQ(label->text(), "Logs: " + QString::fromStdString(other.path().string()));

    // One that cannot be written is told before anything is asked of the unit.
    window_->log_folder().choose("/proc");
    boxes_.press = "Cancel";
    click("dump_history");
    ASSERT_EQ(boxes_.seen.size(), 1u);
    EXPECT_TRUE(boxes_.seen[0].text.startsWith("Can't write in /proc: "));
    window_->log_folder().choose(other.path());
    boxes_.seen.clear();
    click("dump_history");
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "History log dumped."}}));
    EXPECT_EQ(other.names().size(), 1u);
    EXPECT_TRUE(logs_.names().empty());
    const std::vector<std::string> asked = requests();
    EXPECT_EQ(asked.size(), 3u);  // the position and two records, all from the second dump
}

// A long folder in the status bar gives way in its middle, one folder at a
// time from the middle out, never at its end: each width below fits the text
// it names exactly, and the next longer candidate does not.
TEST(PathLabel, ALongPathGivesWayInItsMiddleNeverAtItsEnd) {
    const QString path = "/home/someone/Documents/Plant watering logs";
    const QFontMetrics metrics(QApplication::font());
    const QString shorter[] = {
        path,
        "/home/someone/Documents/Plant watering logs",
        "/home/…/Documents/Plant watering logs",
        "/home/…/Plant watering logs",
        "/…/Plant watering logs",
        "…/Plant watering logs",
    };
    for (const QString& expected : shorter) {
        EXPECT_EQ(master_panel::elide_path(path, metrics, metrics.horizontalAdvance(expected)), expected);
    }
    // Narrower than the folder's own name: its start gives way, its end stays.
    const int narrow = metrics.horizontalAdvance("Plant watering logs") / 2;
    const QString least = master_panel::elide_path(path, metrics, narrow);
    EXPECT_TRUE(least.startsWith("…") && least.endsWith("ng logs")) << least.toStdString();
    EXPECT_LE(metrics.horizontalAdvance(least), narrow);
    // A Windows-style name without separators of this system is one name.
    EXPECT_TRUE(master_panel::elide_path("Plant watering logs", metrics, narrow).endsWith("logs"));
}

// In a window 800 pixels wide the connection is told whole and the log
// folder gives way, keeping its name's end in sight.
TEST_F(PanelTest, ALongLogFolderGivesWayInTheStatusBarNotTheConnection) {
    std::filesystem::path deep = logs_.path();
    for (const char* name : {"a folder with a rather long name", "another folder with a long name", "Plant watering logs"}) {
        deep /= name;
    }
    std::filesystem::create_directories(deep);
    connect_to({});
    window_->log_folder().choose(deep);
    window_->resize(800, 600);
    QApplication::processEvents();
    auto* logs = find<master_panel::path_label>("log_folder_label");
    auto* connection = find<QLabel>("connection_status");
    EXPECT_EQ(logs->text(), "Logs: " + QString::fromStdString(deep.string()));
    EXPECT_LT(logs->width(), logs->sizeHint().width()) << "not elided: the test's folder is too short";
    EXPECT_GE(connection->width(), connection->sizeHint().width());
    EXPECT_LE(logs->geometry().right(), window_->statusBar()->width());
}

}  // namespace

// The Watch pane: the shortest interval at the tests' 150 ms time-out and
// 9600 Bd for slave 1 and pod 1 is 2 × 150 ms and 35 bytes on the wire: 0.4 s.
class WatchTest : public PanelTest {
protected:
    // The window's clock runs from the fixed time: rounds come a fraction of a second apart.
    WatchTest() {
        running_.start();
        clock_ = [this] { return now_.addMSecs(running_.elapsed()); };
    }
    ~WatchTest() override { test_support::faults().failing_sync_prefix.clear(); }
    master_panel::watch_pane& watching(std::vector<std::string> sim_args, const QString& interval = "0.4") {
        connect_to(std::move(sim_args));
        find<QAction>("view_watch")->trigger();
        auto& pane = *window_->watch();
        find<QLineEdit>("watch_interval")->setText(interval);
        return pane;
    }
    // Waits for `count` more rounds to end.
    bool rounds(master_panel::watch_pane& pane, int count) {
        const int until = pane.rounds() + count;
        return QTest::qWaitFor([&] { return pane.rounds() >= until; }, 20000);
    }
    // The same, the clock moved on 10 s after each round: as far apart as the
    // default interval puts them, wider than the charts' shortest span.
    bool ten_second_rounds(master_panel::watch_pane& pane, int count) {
        for (int i = 0; i < count; ++i) {
            if (!rounds(pane, 1)) return false;
            now_ = now_.addSecs(10);
        }
        return true;
    }
    // Records into `name` in the test's folder.
    QString record_into(master_panel::watch_pane& pane, const std::string& name) {
        const QString path = QString::fromStdString((logs_.path() / name).string());
        pane.record_to(path);
        find<QCheckBox>("watch_record")->setChecked(true);
        return path;
    }
    QString watch_status() { return find<QLabel>("watch_status")->text(); }
    QElapsedTimer running_;
};

const std::string csv_header =
    "file,number,day,month,year,hour,minute,date time,event,type,slave,slave shown,pod,pod shown,lockout,"
    "light (lux),air temperature (C),air humidity (%),soil temperature (C),soil moisture,water (mL),data\r\n";

TEST_F(WatchTest, RoundsAskEachChosenUnitDrawTheReadingsAndRecordThemAsCsv) {
    auto& pane = watching({});
    EXPECT_EQ(find<QLabel>("watch_shortest")->text(), "s (at least 0.4 s)");
    const QString csv = record_into(pane, "watch.csv");
    find<QAction>("view_traffic")->trigger();
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(rounds(pane, 1));
    EXPECT_TRUE(watch_status().startsWith("Watching: round 1, recording to " + csv)) << watch_status().toStdString();
    ASSERT_TRUE(rounds(pane, 2));
    pane.stop();
    EXPECT_FALSE(pane.recording());
    const int done = pane.rounds();
    ASSERT_EQ(pane.readings().size(), static_cast<std::size_t>(2 * done));
    EXPECT_EQ(pane.readings()[0].event, ardfunc::history_event::slave_sensors);
    EXPECT_EQ(pane.readings()[1].event, ardfunc::history_event::pod_sensors);
    EXPECT_EQ(pane.bad_replies(), 0);
    EXPECT_FALSE(pane.charts().series().empty());
    EXPECT_EQ(watch_status(), QString("Watch stopped after %1 rounds; recorded in %2").arg(done).arg(csv));
    EXPECT_TRUE(window_->traffic()->text().contains("-> slave_sensors slave=Slave 1  11 0 0"));
    EXPECT_TRUE(window_->traffic()->text().contains("<- reading of pod 1: Soil "));
    // The CSV: log-to-csv's header, then a row per reading, numbered by round,
    // its file the port the readings came from, stamped to the second.
    const std::vector<std::string> rows = csv_rows(test_support::read_file(csv.toStdString()));
    ASSERT_EQ(rows.size(), 1u + 2 * static_cast<std::size_t>(done));
    EXPECT_EQ(rows[0] + "\r\n", csv_header);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string> f = csv_fields(rows[i]);
        EXPECT_EQ(f[0], sim_->path());
        EXPECT_EQ(f[1], std::to_string((i + 1) / 2)) << "numbered by round";
        EXPECT_TRUE(QRegularExpression("^2026-02-03T12:0\\d:\\d\\d$").match(QString::fromStdString(f[7])).hasMatch())
            << f[7];
    }
    EXPECT_NE(rows[1].find(",slave sensors,3,0,1,"), std::string::npos) << rows[1];
    EXPECT_NE(rows[2].find(",pod sensors,4,,,0,1,"), std::string::npos) << rows[2];
    EXPECT_TRUE(boxes_.titles_and_texts().empty());
}

// Rounds start on their schedule, never before it: round k's first request,
// as Traffic stamps it, goes out k intervals or more after the watch started
// (a timer that wakes early pulls the rounds in; a busy machine only makes
// them later, or skips one).
TEST_F(WatchTest, RoundsStartOnTheirScheduleNeverBeforeIt) {
    // An interval a coarse timer is seen to cut short here.
    const int interval_ms = 410;
    auto& pane = watching({}, "0.41");
    const QTime started = QTime::currentTime();
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(rounds(pane, 8));
    pane.stop();
    QApplication::processEvents();
    std::vector<QTime> starts;
    for (const QString& line : window_->traffic()->text().split('\n')) {
        if (line.contains("  -> slave_sensors ")) starts.push_back(QTime::fromString(line.left(12), "HH:mm:ss.zzz"));
    }
    ASSERT_GE(starts.size(), 8u);
    for (std::size_t k = 0; k < starts.size(); ++k) {
        int after_start = started.msecsTo(starts[k]);
        if (after_start < 0) after_start += 24 * 3600 * 1000;  // past midnight
        // Both stamps cut to the millisecond.
        EXPECT_GE(after_start, static_cast<int>(k) * interval_ms - 1) << "round " << k + 1;
    }
}

TEST_F(WatchTest, SilentRepliesAreGapsAndACountNeverABox) {
    auto& pane = watching({"--fault", "silent"});
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(rounds(pane, 2));
    pane.stop();
    EXPECT_EQ(pane.bad_replies(), 2 * pane.rounds());
    EXPECT_TRUE(pane.readings().empty());
    EXPECT_TRUE(watch_status().contains(QString("%1 bad or missing replies").arg(pane.bad_replies())));
    EXPECT_TRUE(boxes_.titles_and_texts().empty());
    EXPECT_TRUE(window_->connected());
}

// A unit that is silent for one round: each of its lines is broken there,
// the points before the silence in one piece, those after in another. The
// silent round is handed to the pane between two of the unit's: a paused
// unit-sim answers late, and its late replies would cost further rounds.
TEST_F(WatchTest, ARoundWithoutRepliesBreaksEachLineInTwo) {
    auto& pane = watching({});
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(rounds(pane, 1));
    // A second after the round before and before the next, as rounds come: handed
    // over at once, it could share their millisecond and lie beside them, not between.
    now_ = now_.addSecs(1);
    pane.take_round({{{ardfunc::history_event::slave_sensors, 0}, {}, std::nullopt},
                     {{ardfunc::history_event::pod_sensors, 0}, {}, std::nullopt}});
    now_ = now_.addSecs(1);
    ASSERT_TRUE(rounds(pane, 2));
    pane.stop();
    EXPECT_EQ(pane.bad_replies(), 2);
    EXPECT_TRUE(boxes_.titles_and_texts().empty());
    // Three air lines and two soil lines, each drawn in two pieces.
    ASSERT_EQ(pane.charts().series().size(), 5u);
    for (const auto& drawn : pane.charts().series()) {
        EXPECT_EQ(charts::line_runs(drawn.points, drawn.gaps).size(), 2u) << drawn.name.toStdString();
    }
}

// Before the first readings the charts would be empty: they say how to
// start a watch, then that its first readings are awaited.
TEST_F(WatchTest, BeforeAWatchStartsTheChartsSayHowToStartOne) {
    // A round's end comes through the event loop: right after start() none has.
    // (A unit answering 100 ms late within a 150 ms time-out gave no reading
    // at all on a loaded machine.)
    auto& pane = watching({});
    const auto hint = [&] { return pane.charts().set().content(viewer::index_of(viewer::chart_id::air)).empty_text; };
    EXPECT_TRUE(pane.charts().series().empty());
    EXPECT_TRUE(hint().contains("press Start watching")) << hint().toStdString();
    ASSERT_TRUE(pane.start());
    EXPECT_TRUE(hint().startsWith("Waiting for the first readings")) << hint().toStdString();
    ASSERT_TRUE(rounds(pane, 1));
    pane.stop();
    EXPECT_FALSE(pane.charts().series().empty());
    // The next watch starts with empty charts, waiting again.
    ASSERT_TRUE(pane.start());
    EXPECT_TRUE(pane.charts().series().empty());
    EXPECT_TRUE(hint().startsWith("Waiting for the first readings"));
    pane.stop();
}

// Rounds a fraction of a second apart span the watch's shortest span, 10 s,
// not the viewer's minutes.
TEST_F(WatchTest, TheChartsSpanTheReadingsAtLeastTenSeconds) {
    auto& pane = watching({});
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(rounds(pane, 3));
    const auto& scene = pane.charts().set();
    // The readings, less than a second apart, in the middle of 10 s.
    const auto readings_in_middle = [&] {
        const auto& points = scene.all_series().front().points;
        const auto whole = scene.whole_span();
        return std::abs(whole.high - whole.low - 10'000) < 0.01 &&
               std::abs((points.front().x - whole.low) - (whole.high - points.back().x)) < 0.01;
    };
    EXPECT_TRUE(readings_in_middle());
    EXPECT_EQ(scene.shown_span(), scene.whole_span());
    ASSERT_TRUE(rounds(pane, 1));
    pane.stop();
    EXPECT_EQ(scene.shown_span(), scene.whole_span());
    EXPECT_TRUE(readings_in_middle());
}

// The legend is the viewer's list of series with their swatches; a line
// unticked there stays hidden while rounds come.
TEST_F(WatchTest, TheLegendNamesEachLineAndAnUntickedOneStaysHidden) {
    auto& pane = watching({});
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(rounds(pane, 1));
    auto* legend = find<QListWidget>("watch_series_list");
    QStringList names;
    for (int i = 0; i < legend->count(); ++i) {
        names << legend->item(i)->text();
        EXPECT_FALSE(legend->item(i)->icon().isNull());
    }
    EXPECT_EQ(names, (QStringList{"Slave 1 air temperature (°C)", "Slave 1 air humidity (%)", "Slave 1 light (lux)",
                                  "Pod 1 soil moisture", "Pod 1 soil temperature (°C)"}));
    legend->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(pane.charts().series()[2].visible);
    ASSERT_TRUE(rounds(pane, 1));
    pane.stop();
    EXPECT_EQ(legend->item(2)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(pane.charts().series()[2].visible);
    EXPECT_TRUE(pane.charts().series()[1].visible);
}

// The wheel zooms and a drag pans a live chart as in the viewer; while the
// span is not the whole, rounds leave it where the user put it (new readings
// arrive off to its right), both charts alike; a double-click shows all again,
// and the span follows the readings from then on. An unticked line stays hidden.
TEST_F(WatchTest, AZoomedOrPannedChartStaysWhereTheUserPutItUntilADoubleClick) {
    auto& pane = watching({});
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(ten_second_rounds(pane, 8));
    const auto& scene = pane.charts().set();
    EXPECT_EQ(scene.shown_span(), scene.whole_span());
    auto* legend = find<QListWidget>("watch_series_list");
    legend->item(0)->setCheckState(Qt::Unchecked);

    auto* view = find<charts::chart_view>("watch_air_chart");
    QWidget* viewport = view;
    const auto time_axis = [&](const char* chart) { return find<charts::chart_view>(chart)->frame().shown; };
    const auto newest = [&] { return scene.all_series().front().points.back().x; };
    const QPointF centre = view->frame().plot.center();
    QWheelEvent wheel(centre, viewport->mapToGlobal(centre), {}, QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    const auto zoomed = scene.shown_span();
    ASSERT_NE(zoomed, scene.whole_span());
    ASSERT_TRUE(ten_second_rounds(pane, 2));
    EXPECT_EQ(scene.shown_span(), zoomed);
    EXPECT_EQ(time_axis("watch_air_chart"), zoomed);
    EXPECT_EQ(time_axis("watch_soil_chart"), zoomed);
    EXPECT_GT(newest(), zoomed.high);

    // Dragged left until the newest readings: it stays there too, and what
    // comes next arrives beyond its right edge.
    const QPointF left = centre - QPointF(view->frame().plot.width() / 4, 0);
    for (int i = 0; i < 10; ++i) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, centre.toPoint());
        QTest::mouseMove(viewport, left.toPoint());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, left.toPoint());
    }
    const auto panned = scene.shown_span();
    EXPECT_EQ(panned.high, scene.whole_span().high);
    EXPECT_GT(panned.low, zoomed.low);
    ASSERT_TRUE(ten_second_rounds(pane, 2));
    EXPECT_EQ(scene.shown_span(), panned);
    EXPECT_EQ(time_axis("watch_soil_chart"), panned);
    EXPECT_GT(newest(), panned.high);

    QTest::mouseDClick(viewport, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(scene.shown_span(), scene.whole_span());
    ASSERT_TRUE(ten_second_rounds(pane, 2));
    pane.stop();
    EXPECT_EQ(scene.shown_span(), scene.whole_span());
    EXPECT_EQ(time_axis("watch_air_chart"), scene.whole_span());
    EXPECT_LT(newest(), scene.whole_span().high);
    EXPECT_GT(newest(), panned.high + 20'000);
    EXPECT_EQ(legend->item(0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(scene.all_series()[0].visible);
    EXPECT_TRUE(boxes_.titles_and_texts().empty());
}

// A disk that fills during a round: the recording ends at the last whole row
// that fit, with one box, and watching goes on. Rounds of four units give
// four rows; the disk has room for a few bytes of them, or for two and a half.
TEST_F(WatchTest, AFullDiskStopsTheRecordingWithOneBoxKeepsWhatWasWrittenAndWatchingGoesOn) {
    struct room_case {
        const char* name;
        std::size_t whole_rows;  // of the round that fills the disk
    };
    for (const room_case& c : {room_case{"a few bytes", 0}, room_case{"two and a half rows", 2}}) {
        SCOPED_TRACE(c.name);
        auto& pane = watching({}, "0.8");
        find<QCheckBox>("watch_slave2")->setChecked(true);
        find<QCheckBox>("watch_pod2")->setChecked(true);
        const QString path = record_into(pane, std::string("watch ") + c.name + ".csv");
        const std::string csv = path.toStdString();
        boxes_.seen.clear();
        ASSERT_TRUE(pane.start());
        ASSERT_TRUE(rounds(pane, 1));
        // The next round's rows are written when it ends, on this thread: not before the limit.
        const std::string before = test_support::read_file(csv);
        const std::vector<std::string> first_round = csv_rows(before);
        ASSERT_EQ(first_round.size(), 5u);
        std::size_t room = 10;
        if (c.whole_rows > 0) room = first_round[1].size() + first_round[2].size() + first_round[3].size() / 2 + 4;
        {
            test_support::file_size_limit full_disk(before.size() + room);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.recording(); }, 20000));
        }
        ASSERT_TRUE(rounds(pane, 2));
        EXPECT_TRUE(pane.watching());
        pane.stop();
        EXPECT_EQ(boxes_.titles_and_texts(),
                  (shown{{"Error", "Recording to " + path +
                                       " stopped: File too large. What was recorded before is kept; watching goes on."}}));
        // It ends at the last whole row that fit.
        const std::string recorded = test_support::read_file(csv);
        EXPECT_TRUE(recorded.starts_with(before));
        EXPECT_TRUE(recorded.ends_with("\r\n"));
        EXPECT_EQ(csv_rows(recorded).size(), first_round.size() + c.whole_rows);
        EXPECT_EQ(watch_status(),
                  QString("Watch stopped after %1 rounds; %2 holds what was recorded before writing failed")
                      .arg(pane.rounds())
                      .arg(path));
    }
}

// The recording is synced to disk once a minute of the window's clock: a
// sync that fails then stops it as a failed write does.
TEST_F(WatchTest, TheRecordingIsSyncedEachMinuteOfTheWindowsClock) {
    clock_ = [this] { return now_; };
    auto& pane = watching({});
    const QString path = record_into(pane, "watch.csv");
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(rounds(pane, 1));
    test_support::faults().failing_sync_prefix = "watch";
    ASSERT_TRUE(rounds(pane, 2));
    EXPECT_TRUE(pane.recording()) << "not a minute yet";
    now_ = now_.addSecs(59);
    ASSERT_TRUE(rounds(pane, 2));
    EXPECT_TRUE(pane.recording()) << "59 s are not a minute";
    now_ = now_.addSecs(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.recording(); }, 20000));
    const int rounds_recorded = pane.rounds();
    test_support::faults().failing_sync_prefix.clear();
    pane.stop();
    EXPECT_EQ(boxes_.titles_and_texts(),
              (shown{{"Error", "Recording to " + path +
                                   " stopped: Input/output error. What was recorded before is kept; watching goes on."}}));
    EXPECT_EQ(csv_rows(test_support::read_file(path.toStdString())).size(), 1u + 2 * static_cast<std::size_t>(rounds_recorded));
}

// The charts keep six hours of readings: a round exactly six hours old stays,
// one older goes, as the window's clock moves on by hours.
TEST_F(WatchTest, TheChartsKeepTheLastSixHoursOfReadings) {
    clock_ = [this] { return now_; };
    auto& pane = watching({});
    const QDateTime first = now_;
    ardfunc::history_entry reading;
    reading.event = ardfunc::history_event::pod_sensors;
    const ardfunc::watched_unit pod1{ardfunc::history_event::pod_sensors, 0};
    struct step {
        int seconds;  // after the first round
        std::size_t kept;
    };
    for (const step s : {step{0, 1}, step{2 * 3600, 2}, step{5 * 3600, 3}, step{6 * 3600, 4}, step{6 * 3600 + 1, 4},
                         step{8 * 3600 + 1, 4}, step{14 * 3600 + 2, 1}}) {
        now_ = first.addSecs(s.seconds);
        pane.take_round({{pod1, {ardfunc::reply_status::received, {}}, reading}});
        EXPECT_EQ(pane.readings().size(), s.kept) << s.seconds << " s after the first round";
    }
}

struct replaced_file_case {
    const char* name;
    std::function<void(const std::filesystem::path& csv, const std::filesystem::path& elsewhere)> make;
};

void PrintTo(const replaced_file_case& c, std::ostream* os) { *os << c.name; }

class WatchRecordingOver : public WatchTest, public testing::WithParamInterface<replaced_file_case> {};

// Record to CSV treats what stands at its name as the viewer's exports do: a
// link is replaced by the recording, the file it led to left as it was; a
// read-only file is replaced. The header is there from the start.
TEST_P(WatchRecordingOver, ReplacesWhatStandsAtItsNameAsTheExportsDo) {
    const std::filesystem::path csv = logs_.path() / "watch.csv";
    const std::filesystem::path elsewhere = logs_.path() / "elsewhere.txt";
    std::ofstream(elsewhere, std::ios::binary) << "kept as it was";
    GetParam().make(csv, elsewhere);
    auto& pane = watching({});
    record_into(pane, "watch.csv");
    ASSERT_TRUE(pane.start());
    EXPECT_EQ(test_support::read_file(csv), csv_header) << "before the first round ends";
    ASSERT_TRUE(rounds(pane, 1));
    pane.stop();
    EXPECT_EQ(std::filesystem::symlink_status(csv).type(), std::filesystem::file_type::regular);
    EXPECT_EQ(csv_rows(test_support::read_file(csv)).size(), 1u + 2 * static_cast<std::size_t>(pane.rounds()));
    EXPECT_EQ(test_support::read_file(elsewhere), "kept as it was");
    EXPECT_TRUE(boxes_.titles_and_texts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Watch, WatchRecordingOver,
    testing::Values(replaced_file_case{"ALink", [](const auto& csv, const auto& elsewhere) {
                                           std::filesystem::create_symlink(elsewhere, csv);
                                       }},
                    replaced_file_case{"AReadOnlyFile",
                                       [](const auto& csv, const auto&) {
                                           std::ofstream(csv, std::ios::binary) << "an older recording";
                                           std::filesystem::permissions(csv, std::filesystem::perms::owner_read);
                                       }}),
    [](const auto& info) { return std::string(info.param.name); });

// Stopped mid-round and started again at once with other units: the old
// round's readings go neither into the new watch's charts nor its recording.
// (A round's end comes through the event loop, after the stop; a unit made
// to answer late only risked time-outs on a loaded machine.)
TEST_F(WatchTest, ARoundBelongsToTheWatchThatStartedIt) {
    auto& pane = watching({}, "0.6");
    const QString first = record_into(pane, "first.csv");
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(pane.round_running());
    pane.stop();
    find<QCheckBox>("watch_slave1")->setChecked(false);
    find<QCheckBox>("watch_pod1")->setChecked(false);
    find<QCheckBox>("watch_pod2")->setChecked(true);
    const QString second = record_into(pane, "second.csv");
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(rounds(pane, 2));
    pane.stop();
    for (const ardfunc::history_entry& e : pane.readings()) {
        EXPECT_EQ(e.event, ardfunc::history_event::pod_sensors);
        EXPECT_EQ(e.pod, 1);
    }
    EXPECT_EQ(test_support::read_file(first.toStdString()), csv_header);
    const std::vector<std::string> rows = csv_rows(test_support::read_file(second.toStdString()));
    ASSERT_EQ(rows.size(), 1u + static_cast<std::size_t>(pane.rounds()));
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(csv_fields(rows[i])[1], std::to_string(i)) << rows[i];
        EXPECT_NE(rows[i].find(",pod sensors,4,,,1,2,"), std::string::npos) << rows[i];
    }
}

// Stopped mid-round: the round's end leaves no trace in the charts, the
// count or the recording.
TEST_F(WatchTest, ARoundEndingAfterTheWatchStoppedIsDropped) {
    auto& pane = watching({});
    const QString csv = record_into(pane, "watch.csv");
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(pane.round_running());
    pane.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.round_running(); }, 20000));
    QApplication::processEvents();
    EXPECT_EQ(pane.rounds(), 0);
    EXPECT_TRUE(pane.readings().empty());
    EXPECT_EQ(test_support::read_file(csv.toStdString()), csv_header);
    EXPECT_EQ(watch_status(), "Watch stopped after 0 rounds; recorded in " + csv);
}

TEST_F(WatchTest, AnIntervalShorterThanTheLineServesIsRefusedBesideItWithTheShortest) {
    for (const QString typed : {"0.3", "0", "soon"}) {
        auto& pane = watching({}, typed);
        EXPECT_FALSE(pane.start()) << typed.toStdString();
        EXPECT_FALSE(pane.watching());
        const QString why = "Interval: enter at least 0.4 s; the line needs that long to ask these units";
        EXPECT_EQ(window_->statusBar()->currentMessage(), why);
        EXPECT_EQ(find<QLabel>("watch_refusal")->text(), why);
        EXPECT_EQ(window_->focusWidget(), find<QLineEdit>("watch_interval"));
        // One more unit: another time-out and 16 bytes more, 0.503 s.
        find<QCheckBox>("watch_pod2")->setChecked(true);
        EXPECT_EQ(find<QLabel>("watch_shortest")->text(), "s (at least 0.6 s)");
        EXPECT_TRUE(requests().empty());
    }
    // Nothing ticked.
    for (const char* unit : {"watch_slave1", "watch_pod1", "watch_pod2"}) find<QCheckBox>(unit)->setChecked(false);
    find<QLineEdit>("watch_interval")->setText("10");
    EXPECT_FALSE(window_->watch()->start());
    EXPECT_EQ(find<QLabel>("watch_refusal")->text(), "Slaves and pods: tick at least one to watch");
}

TEST_F(WatchTest, AnActionDuringARoundWaitsForItThenPollingGoesOn) {
    auto& pane = watching({});
    ASSERT_TRUE(pane.start());  // the first round is on the line now
    click("read_parameters");
    EXPECT_TRUE(find<QLineEdit>("parameters_reply")->text().contains("pump constant 12"));
    ASSERT_TRUE(rounds(pane, 2));
    pane.stop();
    EXPECT_TRUE(boxes_.titles_and_texts().empty());
    const std::vector<std::string> lines = requests();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_TRUE(lines[0].starts_with("slave_sensors slave=0 ->"));
    EXPECT_TRUE(lines[1].starts_with("pod_sensors pod=0 ->"));
    EXPECT_TRUE(lines[2].starts_with("read_param ->"));
    EXPECT_TRUE(lines[3].starts_with("slave_sensors slave=0 ->"));
}

// File → Disconnect while a round is under way: the watch stops, the round is
// dropped, the port closes and the connect screen shows, without a box;
// connecting again brings the panel back as it was left. (A unit that answers
// late would spoil the first exchange after connecting again, as after any
// cancel: this one answers at once.)
TEST_F(WatchTest, FileDisconnectEndsTheWatchAndTheConnectionWithoutABox) {
    auto& pane = watching({});
    type("pod2_cooldown", "77");
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(pane.round_running());
    find<QAction>("disconnect")->trigger();
    EXPECT_FALSE(window_->connected());
    EXPECT_FALSE(pane.watching());
    EXPECT_FALSE(find<QAction>("view_watch")->isEnabled());
    ASSERT_NE(find<QLineEdit>("com_entry_port"), nullptr);
    EXPECT_EQ(find<QLabel>("connection_status")->text(), "Not connected");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.round_running(); }, 20000));
    EXPECT_EQ(pane.rounds(), 0);
    window_->open_com(QString::fromStdString(sim_->path()), "9600");
    ASSERT_TRUE(window_->connected());
    EXPECT_EQ(find<QLineEdit>("pod2_cooldown_edit")->text(), "77");
    click("read_parameters");
    EXPECT_EQ(find<QLineEdit>("pump_constant_edit")->text(), "12");
    EXPECT_TRUE(boxes_.titles_and_texts().empty());
    EXPECT_EQ(window_->traffic()->text().count("port lost"), 0);
}

TEST_F(WatchTest, AnUnplugStopsTheWatchAndReturnsToTheConnectScreen) {
    auto& pane = watching({"--fault", "hang-up"});
    ASSERT_TRUE(pane.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->connected(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.titles_and_texts().empty(); }, 20000));
    EXPECT_FALSE(pane.watching());
    EXPECT_EQ(boxes_.titles_and_texts(),
              (shown{{"Error", "The connection to the COM port was lost."}}));
    EXPECT_NE(find<QLineEdit>("com_entry_port"), nullptr);
    QTest::qWait(500);  // no round after the unplug, no second box
    EXPECT_EQ(boxes_.titles_and_texts().size(), 1u);
    // The port's end is told once in Traffic, in the words of the trace.
    const QString traffic = window_->traffic()->text();
    EXPECT_EQ(traffic.count("  port lost: "), 1) << traffic.toStdString();
}

TEST(WatchRecording, TheNameOfferedFirstCarriesTheDateAndTime) {
    EXPECT_EQ(master_panel::default_recording_name(QDateTime(QDate(2026, 2, 3), QTime(12, 4, 5))),
              "watch 03-02-2026 12-04.csv");
}

// Run with a screen of 800 × 600 whose windows have frames (CMakeLists.txt):
// the panel, framed, fits on it, its status bar on the screen.
TEST(SmallScreen, ThePanelWithItsFrameFitsTheScreen) {
    const QRect room = QApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(room.size(), QSize(800, 600)) << "run by CTest with its 800 x 600 screen";
    sim_process sim({"--master"});
    temp_folder logs;
    master_panel_window window(std::chrono::milliseconds(150), &QDateTime::currentDateTime, logs.path());
    window.show();
    window.findChild<QLineEdit*>("com_entry_port")->setText(QString::fromStdString(sim.path()));
    window.open_com(QString::fromStdString(sim.path()), "9600");
    ASSERT_TRUE(window.connected());
    QApplication::processEvents();
    EXPECT_TRUE(room.contains(window.frameGeometry())) << window.frameGeometry().height();
    const QWidget* status = window.statusBar();
    EXPECT_TRUE(room.contains(QRect(status->mapToGlobal(QPoint(0, 0)), status->size())));
}
