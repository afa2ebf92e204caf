// SPDX-License-Identifier: GPL-3.0-or-later
// The windows as a Windows user meets them: the COM port's number typed into
// "Enter COM port number:", then configure, dump and erase against unit-sim on
// that port, the log written into a folder with a non-ASCII name, read back
// and opened by "Show"; and the ports the connect screen suggests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QStandardPaths>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTest>
#include <filesystem>

#include "ardfunc/history_log_reader.hpp"
#include "file_names/file_names.hpp"
#include "com_port_under_test.hpp"
#include "desktop/connect_screen.hpp"
#include "master_panel/master_panel_window.hpp"
#include "qt_test_support/box_closer.hpp"
#include "serial/device_name.hpp"
#include "slave_config/slave_config_window.hpp"
#include "test_support/temp_folder.hpp"
#include "viewer/viewer_window.hpp"

using windows_tests::com_port_number;

namespace {

using shown = std::vector<std::pair<QString, QString>>;

// A log folder as a gardener might name it.
std::filesystem::path greenhouse_in(const test_support::temp_folder& root) {
    const std::filesystem::path folder = root.path() / std::filesystem::path(u8"Gew\u00e4chshaus");
    std::filesystem::create_directory(folder);
    return folder;
}

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    return files;
}

bool connected(slave_config::slave_config_window& window) { return window.port().is_open(); }
bool connected(const master_panel::master_panel_window& window) { return window.connected(); }

viewer::viewer_window* shown_viewer() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* v = dynamic_cast<viewer::viewer_window*>(w); v != nullptr && v->isVisible()) return v;
    }
    return nullptr;
}

// The one log the dump wrote: named as Windows allows, CR LF throughout, read
// back entry for entry, and open in the viewer that "Show" started.
void expect_the_dumped_log(const std::filesystem::path& folder, std::size_t records) {
    const auto logs = files_in(folder);
    ASSERT_EQ(logs.size(), 1u);
    const std::string name = logs[0].filename().string();  // ASCII: the log names itself
    EXPECT_TRUE(name.starts_with("histoy log ")) << name;
    EXPECT_EQ(name.find_first_of("<>:\"/\\|?*"), std::string::npos) << name;
    const std::string text = test_support::read_file(logs[0]);
    ASSERT_TRUE(text.ends_with("\r\n"));
    std::size_t lines = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1), ++lines) {
        EXPECT_EQ(text[at - 1], '\r') << "line " << lines + 1;
    }
    EXPECT_EQ(lines, records);

    const ardfunc::loaded_log read_back = ardfunc::load_history_log(logs[0]);
    EXPECT_EQ(read_back.read_error, "");
    EXPECT_EQ(read_back.contents.entries.size(), records);
    EXPECT_TRUE(read_back.contents.unreadable_lines.empty());

    viewer::viewer_window* viewer = shown_viewer();
    ASSERT_NE(viewer, nullptr) << "Show opened no viewer";
    ASSERT_EQ(viewer->on_show().logs.size(), 1u);
    EXPECT_EQ(viewer->on_show().logs[0].path, logs[0]);
    EXPECT_EQ(viewer->on_show().logs[0].read_error, "");
    EXPECT_EQ(viewer->on_show().records.size(), records);
    viewer->close();
}

class WindowFlow : public testing::Test {
protected:
    void SetUp() override { ASSERT_COM_PORT_NAMED(); }

    // Types the port's number and OK, as the user does.
    template <typename Window>
    void connect(Window& window) {
        auto* port = window.template findChild<QLineEdit*>("com_entry_port");
        ASSERT_NE(port, nullptr) << "not on the connect screen";
        port->setText(QString::fromStdString(com_port_number()));
        click(window, "ok_button");
        ASSERT_TRUE(connected(window)) << testing::PrintToString(boxes_.titles_and_texts());
        QApplication::processEvents();  // the next screen is shown once the event loop runs
    }
    // Presses, then waits until the exchange has ended and its boxes are closed.
    template <typename Window>
    void click(Window& window, const char* name) {
        auto* button = window.template findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name << " is not on the screen";
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window.busy(); }, 20000));
    }

    test_support::temp_folder root_;
    qt_test_support::box_closer boxes_;
};

}  // namespace

// Started in the program's own folder, as the ZIP's bin or an old shortcut would start it:
// the log goes into Documents\Plant watering logs, made for it. A folder no one may write
// in is told before anything is fetched. (scripts/windows-end-to-end gives Wine's Documents
// an empty folder of the run's own.) Before the test below, which erases the history.
TEST_F(WindowFlow, SlaveConfigStartedInTheProgramsFolderWritesIntoDocuments) {
    const std::filesystem::path program = file_names::to_path(QCoreApplication::applicationDirPath());
    const std::filesystem::path documents =
        file_names::to_path(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    ASSERT_TRUE(std::filesystem::is_empty(documents)) << "Documents must be a folder of the test run's own";
    const std::filesystem::path logs = documents / "Plant watering logs";
    slave_config::slave_config_window window(serial::read_timeout, program);
    EXPECT_EQ(window.log_folder().path(), logs);
    window.show_connect_screen();
    window.show();
    ASSERT_NO_FATAL_FAILURE(connect(window));
    click(window, "his_button");
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "History log dumped."}}));
    EXPECT_EQ(files_in(logs).size(), 1u);

    const std::filesystem::path unwritable(L"Z:\\proc");  // the kernel's own, refused to root too
    window.log_folder().choose(unwritable);
    boxes_.seen.clear();
    boxes_.press = "Cancel";
    click(window, "his_button");
    ASSERT_EQ(boxes_.seen.size(), 1u);
    EXPECT_TRUE(boxes_.seen[0].text.startsWith("Can't write in Z:\\proc: ")) << boxes_.seen[0].text.toStdString();
    EXPECT_EQ(files_in(logs).size(), 1u);
}

// unit-sim as a slave with 5 records.
TEST_F(WindowFlow, SlaveConfigConfiguresDumpsShowsAndErases) {
    const std::filesystem::path folder = greenhouse_in(root_);
    slave_config::slave_config_window window(serial::read_timeout, folder);
    window.show_connect_screen();
    window.show();
    ASSERT_NO_FATAL_FAILURE(connect(window));

    window.findChild<QComboBox*>("id_menu")->setCurrentIndex(1);
    window.findChild<QLineEdit*>("num_entry")->setText("3");
    click(window, "send_button");
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "Slave configuration successful"}}));

    boxes_.seen.clear();
    boxes_.press = "Show";
    click(window, "his_button");
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "History log dumped."}}));
    expect_the_dumped_log(folder, 5);

    boxes_.seen.clear();
    boxes_.press.clear();
    boxes_.answer = QMessageBox::Yes;
    click(window, "chis_button");
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{slave_config::clear_question_title, slave_config::clear_question_text},
                                                {"Success", "Master log history erased"}}));
}

// unit-sim as the master with 5 records.
TEST_F(WindowFlow, MasterPanelDumpsShowsAndErases) {
    const std::filesystem::path folder = greenhouse_in(root_);
    master_panel::master_panel_window window(serial::read_timeout, &QDateTime::currentDateTime, folder);
    window.show();
    ASSERT_NO_FATAL_FAILURE(connect(window));

    boxes_.press = "Show";
    click(window, "dump_history");
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "History log dumped."}}));
    expect_the_dumped_log(folder, 5);

    // The other files it writes, into the same folder: Traffic saved, and a watch recorded.
    const std::filesystem::path traffic = folder / "traffic.txt";
    QString why;
    QApplication::processEvents();  // the traced lines come through the event loop
    ASSERT_TRUE(window.traffic()->save_to(file_names::to_qstring(traffic), why)) << why.toStdString();
    EXPECT_NE(test_support::read_file(traffic).find("-> "), std::string::npos);
    const std::filesystem::path recording = folder / "watch.csv";
    master_panel::watch_pane& watch = *window.watch();
    watch.record_to(file_names::to_qstring(recording));
    window.findChild<QCheckBox*>("watch_record")->setChecked(true);
    window.findChild<QLineEdit*>("watch_interval")->setText("30");
    ASSERT_TRUE(watch.start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.rounds() >= 1 && !window.busy(); }, 20000));
    watch.stop();
    const std::string rows = test_support::read_file(recording);
    // Found at its non-ASCII name, its rows naming the port the readings came from.
    EXPECT_NE(rows.find("\r\nCOM" + com_port_number() + ",1,"), std::string::npos) << rows;

    boxes_.seen.clear();
    boxes_.press.clear();
    boxes_.answer = QMessageBox::Yes;
    click(window, "erase_history");
    EXPECT_EQ(boxes_.titles_and_texts(),
              (shown{{"Erase master history", "Erase the master's history? Dump it first if you need it."},
                     {"Success", "Master log history erased"}}));
}

// The connect screen suggests the COM ports Windows lists, as their numbers:
// under Wine at least COM1, which its prefix registers.
TEST(ConnectScreen, SuggestsTheComPortsWindowsListsByTheirNumbers) {
    QStringList listed;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        listed << QString::fromStdString(serial::port_entry_text(info.systemLocation().toStdString()));
    }
    ASSERT_TRUE(listed.contains("1")) << listed.join(' ').toStdString();
    desktop::connect_screen screen(desktop::initial_port_text, desktop::initial_speed_text);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.suggested_ports().isEmpty(); }, 10000));
    EXPECT_EQ(screen.suggested_ports(), listed);
}

