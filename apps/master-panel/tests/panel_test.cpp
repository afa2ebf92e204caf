// The master panel with real widgets and boxes against unit-sim playing the master on a pty.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "desktop/message_presenter.hpp"
#include "master_panel/master_panel_window.hpp"
#include "program_info/version.hpp"
#include "qt_test_support/box_closer.hpp"
#include "viewer/viewer_window.hpp"
#include "test_support/file_size_limit.hpp"
#include "test_support/temp_folder.hpp"
#include "test_support/sim_process.hpp"

using master_panel::master_panel_window;
using test_support::temp_folder;
using test_support::sim_process;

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
        window_ = std::make_unique<master_panel_window>(std::chrono::milliseconds(150), [this] { return now_; },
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
        auto* b = find<QPushButton>(name);
        ASSERT_NE(b, nullptr) << name.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->busy(); }, 20000));
    }
    std::vector<std::string> requests() { return request_lines(sim_->stop()); }

    temp_folder logs_;  // where the window writes its logs
    QDateTime now_ = fixed_now;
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
    QString reply_field = {};  // a query's, which must show what the unit answered
    std::vector<std::pair<QString, QString>> chosen = {};  // menu, the item chosen in it
};

void PrintTo(const action_case& c, std::ostream* os) { *os << c.name; }

const std::pair<QString, QString> success(const QString& text) { return {"Success", text}; }
const std::pair<QString, QString> failed(const QString& text) { return {"Failed", text}; }
const std::pair<QString, QString> erase_question = {"Erase master history",
                                                    "Erase the master's history? Dump it first if you need it."};

std::vector<action_case> action_cases() {
    return {
        {"SetTimeFromThePrefilledClock", {}, {}, "set_time",
         {"set_time sec=5 mins=4 hour=12 day=3 month=2 year=26 -> ack"}, {success("Time set successfully.")}},
        {"SetTimeRefused", {"--fault", "short"}, {{"clock_year", "99"}}, "set_time",
         {"set_time sec=5 mins=4 hour=12 day=3 month=2 year=99 [short] -> 1 250"}, {failed("Time set failed.")}},
        {"WaterMode", {}, {{"water_mode", "2"}}, "set_water_mode", {"change_water_mode mode=2 -> ack"},
         {success("Mode changed.")}},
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
         {"set_pod_moist_level pod_id=5 moi_lvl_lsb=232 moi_lvl_msb=3 -> ack"},
         {success("Minimum soil moisture level is changed for pod 6.")}},
        {"WaterPod1Now", {}, {}, "pod1_water_now", {"force_water podid=0 -> ack"},
         {success("Watering operation success.")}},
        // A silent unit: one box, the operation's own, saying why.
        {"WaterPod4NowSilent", {"--fault", "silent"}, {}, "pod4_water_now", {"force_water podid=3 [silent]"},
         {failed("Watering operation failed.\n\n" + desktop::silent_unit_text)}},
        {"AssignPods",
         {},
         {{"pod1_slave", "1"}, {"pod2_slave", "1"}, {"pod3_slave", "2"}, {"pod4_slave", "2"}, {"pod5_slave", "3"},
          {"pod6_slave", "0"}},
         "assign_pods",
         {"change_pods_param pod1=1 pod2=1 pod3=2 pod4=2 pod5=3 pod6=0 -> ack"},
         {success("Pods assign to slaves successfully.")}},
        {"ReadSlaveSensors", {}, {}, "read_slave_sensors", {"slave_sensors slave=0 ->"}, {}, "slave_sensors_reply"},
        {"ReadPodSensors", {}, {}, "read_pod_sensors", {"pod_sensors pod=0 ->"}, {}, "pod_sensors_reply"},
        // The menus count from 1 and offer all six; the wire counts from 0.
        {"ReadSlave6Sensors", {}, {}, "read_slave_sensors", {"slave_sensors slave=5 ->"}, {}, "slave_sensors_reply",
         {{"sensor_slave", "Slave 6"}}},
        {"ReadPod6Sensors", {}, {}, "read_pod_sensors", {"pod_sensors pod=5 ->"}, {}, "pod_sensors_reply",
         {{"sensor_pod", "Pod 6"}}},
        {"ReadParameters", {}, {}, "read_parameters", {"read_param ->"}, {}, "parameters_reply"},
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
        // What unit-sim answered, in decimal, after the time it was read.
        const std::string answered = lines[0].substr(lines[0].find("-> ") + 3);
        EXPECT_EQ(find<QLineEdit>(c.reply_field)->text().toStdString().substr(0, 10 + answered.size()),
                  "12:04:05  " + answered);
    }
}

INSTANTIATE_TEST_SUITE_P(AgainstUnitSim, PanelActions, testing::ValuesIn(action_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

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

TEST_F(PanelTest, EraseAnsweredNoSendsNothing) {
    connect_to({});
    boxes_.answer = QMessageBox::No;
    click("erase_history");
    EXPECT_EQ(boxes_.titles_and_texts(), shown{erase_question});
    EXPECT_TRUE(requests().empty());
}

TEST_F(PanelTest, ClockFieldsComeFromTheInjectedClockAndRefresh) {
    connect_to({});
    const auto fields = [this] {
        QStringList texts;
        for (const char* f : {"clock_hour", "clock_minute", "clock_second", "clock_day", "clock_month", "clock_year"}) {
            texts << find<QLineEdit>(QString(f) + "_edit")->text();
        }
        return texts.join(' ');
    };
    EXPECT_EQ(fields(), "12 4 5 3 2 26");
    now_ = QDateTime(QDate(2031, 12, 31), QTime(23, 59, 58));
    type("clock_hour", "7");
    click("use_computer_time");
    EXPECT_EQ(fields(), "23 59 58 31 12 31");
    now_ = QDateTime(QDate(2100, 1, 9), QTime(0, 0, 0));
    click("use_computer_time");
    EXPECT_EQ(fields(), "0 0 0 9 1 00");
}

TEST_F(PanelTest, ANumberOutsideItsFieldIsRefusedBesideItAndNothingIsSent) {
    connect_to({});
    auto* refusal = find<QWidget>("pod2_water_amount")->findChild<QLabel*>("error");
    for (const QString text : {"70000", "-1", "3e2", ""}) {
        type("pod2_water_amount", text);
        click("pod2_water_amount_set");
        EXPECT_TRUE(refusal->isVisible()) << text.toStdString();
        EXPECT_EQ(window_->focusWidget(), find<QLineEdit>("pod2_water_amount_edit"));
        EXPECT_EQ(refusal->text(), "Enter a whole number from 0 to 65535.");
    }
    // Several fields at once: every refused one says so, the first has the focus.
    type("clock_minute", "60");
    type("clock_month", "0");
    click("set_time");
    EXPECT_TRUE(find<QWidget>("clock_minute")->findChild<QLabel*>("error")->isVisible());
    EXPECT_TRUE(find<QWidget>("clock_month")->findChild<QLabel*>("error")->isVisible());
    EXPECT_FALSE(find<QWidget>("clock_hour")->findChild<QLabel*>("error")->isVisible());
    EXPECT_EQ(window_->focusWidget(), find<QLineEdit>("clock_minute_edit"));
    type("clock_minute", "7");
    EXPECT_TRUE(find<QWidget>("clock_minute")->findChild<QLabel*>("error")->isVisible());  // until typed by hand
    QTest::keyClicks(find<QLineEdit>("clock_minute_edit"), "8");
    EXPECT_FALSE(find<QWidget>("clock_minute")->findChild<QLabel*>("error")->isVisible());
    EXPECT_TRUE(boxes_.titles_and_texts().empty());
    EXPECT_TRUE(requests().empty());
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
        auto* refusal = find<QWidget>(f)->findChild<QLabel*>("error");
        EXPECT_EQ(refusal->isVisible(), f == c.refused_field) << f;
        if (f == c.refused_field) {
            EXPECT_EQ(refusal->text().toStdString(), c.refusal.toStdString());
        }
    }
    EXPECT_EQ(window_->focusWidget(), find<QLineEdit>(c.refused_field + "_edit"));
}

INSTANTIATE_TEST_SUITE_P(
    ByCalendar, PanelDates,
    testing::Values(date_case{"LeapDayOf2028", 29, 2, 28},
                    date_case{"LeapDayOf2000", 29, 2, 0},  // 2000 was a leap year, 1900 was not
                    date_case{"LeapDayOf2026", 29, 2, 26, "clock_day",
                              "February 2026 has 28 days. Enter a whole number from 1 to 28."},
                    date_case{"April31", 31, 4, 26, "clock_day",
                              "April 2026 has 30 days. Enter a whole number from 1 to 30."},
                    date_case{"December31", 31, 12, 26},
                    date_case{"Day0", 0, 2, 26, "clock_day", "Enter a whole number from 1 to 31."},
                    date_case{"Month0", 3, 0, 26, "clock_month", "Enter a whole number from 1 to 12."},
                    date_case{"Month13", 3, 13, 26, "clock_month", "Enter a whole number from 1 to 12."}),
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
    EXPECT_TRUE(lines[0].endsWith("  -> 6 1 44 1 0 0 0  (06 01 2C 01 00 00 00)")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("  <- 2 55 250  (02 37 FA)")) << lines[1].toStdString();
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
    EXPECT_EQ(window_->panel(), nullptr);
    EXPECT_EQ(find<QLineEdit>("com_entry_port")->text(), QString::fromStdString(sim_->path()));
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

}  // namespace
