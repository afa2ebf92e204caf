// SPDX-License-Identifier: GPL-3.0-or-later
// The window with real widgets and real message boxes, against a scripted
// unit on a real pseudo-terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "program_info/version.hpp"
#include "qt_test_support/box_closer.hpp"
#include "test_support/file_size_limit.hpp"
#include "test_support/pty_peer.hpp"
#include "test_support/refusal_cases.hpp"
#include "test_support/raw_pty.hpp"
#include "test_support/temp_folder.hpp"
#include "test_support/working_folder.hpp"
#include "viewer/viewer_window.hpp"
#include "slave_config/slave_config_window.hpp"
#include "window_basics/log_folder.hpp"

using test_support::pty_peer;
using test_support::temp_folder;

namespace {

using qt_test_support::box_closer;

using shown = std::vector<std::pair<QString, QString>>;

// Title and text come from the window's own constants, so a reworded question needs no change in
// the expected box lists below.
const std::pair<QString, QString> clear_question = {slave_config::clear_question_title,
                                                    slave_config::clear_question_text};

// The fixture puts the window between two scripted ends: unit_ plays the device on the
// pseudo-terminal, and boxes_ records and closes the message boxes, which would otherwise block
// the test in their modal loops. A typical test queues the unit's answers, clicks a button, then
// compares the frames the unit received with the boxes that were seen.
class WindowTest : public testing::Test {
protected:
    void SetUp() override {
        window_.show_connect_screen();
        window_.show();
    }

    template <typename T>
    T* find(const char* name) {
        // Gives null when no child has this name and type, so a widget that may have gone with its
        // screen is checked before it is used.
        return window_.findChild<T*>(name);
    }
    template <typename T>
    int count(const char* name) {
        // A widget released with deleteLater() stays a child of the window until its deferred
        // delete is handled. Handling those events first keeps the widgets of a screen just left
        // out of the count.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return static_cast<int>(window_.findChildren<T*>(name).size());
    }
    // Each widget is looked up anew: a click may have changed the screen.
    void press(const char* name) {
        auto* b = find<QPushButton>(name);
        // A fatal assertion in a helper leaves only the helper; the calling test runs on unless it
        // wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(b, nullptr) << name << " is not on the screen";
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Presses, then waits until the exchange it started has ended and its boxes are closed.
    void click(const char* name) {
        press(name);
        // qWaitFor keeps the event loop turning, which the window needs to receive the result from
        // the port's thread and to get its boxes closed. The 20 s is only an upper bound for a
        // hung exchange, far above the window's 150 ms time-out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.busy(); }, 20000));
    }

    // Expects the connect screen to be showing. It does not check that the port opened, so tests
    // of refused input can use it too.
    void connect_with(const QString& port_text, const QString& speed_text = "9600") {
        auto* port = find<QLineEdit>("com_entry_port");
        auto* speed = find<QLineEdit>("com_entry_speed");
        ASSERT_NE(port, nullptr) << "not on the connect screen";
        ASSERT_NE(speed, nullptr) << "not on the connect screen";
        port->setText(port_text);
        speed->setText(speed_text);
        click("ok_button");
    }
    void connect_to_unit() {
        connect_with(QString::fromStdString(unit_.path()));
        // Stops a failed connection here, with its own message, though the calling test still goes
        // on.
        ASSERT_TRUE(window_.port().is_open());
    }
    QString text_at(int row, int column) {
        // The cast is unchecked: it holds only as long as the screens are laid out in a
        // QGridLayout.
        auto* grid = static_cast<QGridLayout*>(window_.screen()->layout());
        QLayoutItem* item = grid->itemAtPosition(row, column);
        if (item == nullptr || item->widget() == nullptr) return "<none>";
        if (auto* l = qobject_cast<QLabel*>(item->widget())) return l->text();
        if (auto* b = qobject_cast<QPushButton*>(item->widget())) return b->text();
        if (auto* e = qobject_cast<QLineEdit*>(item->widget())) return "entry:" + e->text();
        if (auto* c = qobject_cast<QComboBox*>(item->widget())) return "menu:" + c->currentText();
        return "?";
    }

    // Members are destroyed in reverse order, so the folder and the unit declared before the
    // window outlive it. Keep them above it.
    temp_folder logs_;  // where the window writes its logs
    pty_peer unit_;
    // The short read time-out keeps the tests with a silent unit quick. An answer must therefore
    // be queued before the click that needs it.
    slave_config::slave_config_window window_{std::chrono::milliseconds(150), logs_.path()};
    box_closer boxes_;
};

}  // namespace

TEST_F(WindowTest, ConnectScreenAsItStarts) {
    EXPECT_EQ(window_.windowTitle(), "Slave configuration");
    EXPECT_EQ(text_at(0, 0), "Enter COM port number:");
    EXPECT_EQ(text_at(0, 1), "entry:3");
    EXPECT_EQ(text_at(1, 0), "Enter COM port speed:");
    EXPECT_EQ(text_at(1, 1), "entry:9600");
    EXPECT_EQ(text_at(2, 0), "OK");
}

TEST_F(WindowTest, ReturnInAConnectScreenEntryDoesNothingAndBlanksAroundThePortAreDropped) {
    // A leading blank and a trailing tab, so both ends of the entry are covered.
    const QString padded = " " + QString::fromStdString(unit_.path()) + "\t";
    find<QLineEdit>("com_entry_port")->setText(padded);
    for (const char* entry : {"com_entry_port", "com_entry_speed"}) QTest::keyClick(find<QLineEdit>(entry), Qt::Key_Return);
    // Gives a connection wrongly started by the Return key time to show before its absence is
    // checked.
    QTest::qWait(50);
    EXPECT_FALSE(window_.port().is_open());
    EXPECT_EQ(count<QPushButton>("ok_button"), 1);
    click("ok_button");
    EXPECT_TRUE(window_.port().is_open());
    EXPECT_TRUE(boxes_.seen.empty());
}

TEST_F(WindowTest, OkWithAPtyPathShowsTheConfigurationScreenOnce) {
    connect_to_unit();
    // Zero here means that the connect screen's widgets are gone, not just hidden, because count()
    // finds hidden children too.
    EXPECT_EQ(count<QLineEdit>("com_entry_port"), 0);
    EXPECT_EQ(count<QLineEdit>("com_entry_speed"), 0);
    EXPECT_EQ(count<QPushButton>("ok_button"), 0);
    EXPECT_EQ(count<QPushButton>("send_button"), 1);
    EXPECT_EQ(count<QComboBox>("id_menu"), 1);
    EXPECT_EQ(text_at(0, 0), "Configurate a salve");
    EXPECT_EQ(text_at(1, 0), "Assign ID to slave: ");
    EXPECT_EQ(text_at(1, 1), "menu:ID 1");
    EXPECT_EQ(text_at(2, 0), "Enter number of pods assigned to this slave: ");
    EXPECT_EQ(text_at(2, 1), "entry:1");
    EXPECT_EQ(text_at(3, 0), "Send");
    EXPECT_EQ(text_at(4, 0), "");
    EXPECT_EQ(text_at(5, 0), "Dump history log to file");
    EXPECT_EQ(text_at(5, 1), "Clear history on this slave");
    EXPECT_TRUE(boxes_.seen.empty());
}

TEST_F(WindowTest, ADeviceThatCannotBeOpenedGivesTheErrorBox) {
    // An empty entry takes the same way as a path that does not exist: one error box, and the
    // connect screen stays with the text as typed.
    for (const QString port : {"/nonexistent/unit", ""}) {
        boxes_.seen.clear();
        connect_with(port);
        // Fatal, because the lines below index the first box.
        ASSERT_EQ(boxes_.seen.size(), 1u);
        EXPECT_EQ(boxes_.seen[0].title, "Error");
        EXPECT_EQ(boxes_.seen[0].text, "Can't open this COM port.");
        EXPECT_EQ(boxes_.seen[0].icon, QMessageBox::Critical);
        EXPECT_FALSE(boxes_.seen[0].informative.isEmpty());
        EXPECT_EQ(count<QPushButton>("ok_button"), 1);
        EXPECT_EQ(find<QLineEdit>("com_entry_port")->text(), port);
        EXPECT_FALSE(window_.port().is_open());
    }
}

TEST_F(WindowTest, SpeedsThatAreNotWholeNumbersDoNothing) {
    // Each row breaks the whole-number form in its own way: letters O for zeros, nothing at all, a
    // decimal point, an exponent, a doubled underscore, and a blank between sign and digits.
    for (const QString speed : {"96OO", "", "96.0", "1e3", "9__600", "+ 9600"}) {
        SCOPED_TRACE(speed.toStdString());
        // Without this wrapper a missing entry or button would end only connect_with(), and the
        // loop would run on against the wrong screen.
        ASSERT_NO_FATAL_FAILURE(connect_with(QString::fromStdString(unit_.path()), speed));
        EXPECT_FALSE(window_.port().is_open());
        ASSERT_EQ(count<QPushButton>("ok_button"), 1);
    }
    EXPECT_TRUE(boxes_.seen.empty());
    // A single underscore between digits is accepted, in contrast to the doubled one above. It
    // also shows that the refused rows left the screen usable.
    connect_with(QString::fromStdString(unit_.path()), "9_600");
    EXPECT_TRUE(window_.port().is_open());
}

TEST_F(WindowTest, SendWritesTheChosenIdAndPodCount) {
    connect_to_unit();
    // The first argument is how many request bytes the unit waits for, the second what it then
    // sends back. In the answers scripted here the first byte counts the bytes after it: 2 stands
    // before 55 and 250.
    unit_.answer(3, {2, 55, 250});
    find<QComboBox>("id_menu")->setCurrentIndex(5);
    find<QLineEdit>("num_entry")->setText("3");
    click("send_button");
    // The second byte is the menu's index, not the number in its label: "ID 1" goes out as 0, so
    // index 5 goes out as 5. The third byte is the pod count.
    EXPECT_EQ(unit_.requests(), (std::vector<ardfunc::frame>{{1, 5, 3}}));
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "Slave configuration successful"}}));
    EXPECT_EQ(boxes_.seen[0].icon, QMessageBox::Information);
}

TEST_F(WindowTest, PodCounts) {
    connect_to_unit();
    // sent is the pod count expected in the frame, or -1 when nothing may be sent; warned tells
    // whether the range warning is due.
    struct row { QString text; int sent; bool warned; };
    // Three outcomes are covered. Whole numbers from 1 to 255 are sent, with blanks around them
    // dropped. Whole numbers outside that range are warned about, even one too long for a 64-bit
    // integer. Text that is no whole number does nothing, which is why "-4" warns but "- 4" stays
    // silent.
    const row rows[] = {{"1", 1, false}, {"255", 255, false}, {" 7 ", 7, false}, {"0", -1, true},
                        {"256", -1, true}, {"-4", -1, true}, {"99999999999999999999999", -1, true},
                        {"abc", -1, false}, {"", -1, false}, {"- 4", -1, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.text.toStdString());
        boxes_.seen.clear();
        // The unit keeps its requests across rows, so each row is judged by how much the list
        // grew.
        const auto before = unit_.requests().size();
        // Queued only for rows that send. An answer left over from a refused row would be used up
        // by a later one and shift the script.
        if (r.sent >= 0) unit_.answer(3, {2, 55, 250});
        find<QLineEdit>("num_entry")->setText(r.text);
        click("send_button");
        const auto requests = unit_.requests();
        if (r.sent >= 0) {
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_EQ(requests.back(), (ardfunc::frame{1, 0, static_cast<ardfunc::byte>(r.sent)}));
        } else {
            EXPECT_EQ(requests.size(), before);
        }
        if (r.warned) {
            EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Warning", "Incorrect data, value must be between 1-255."}}));
        } else if (r.sent < 0) {
            EXPECT_TRUE(boxes_.seen.empty());
        }
    }
    // Bytes that matched no queued answer would be here, so an empty list shows that the refused
    // rows wrote nothing, not even part of a frame.
    EXPECT_TRUE(unit_.unexpected().empty());
}

// The shared rule's refusals of the pod count, in its "Warning" box: the
// words podctl prints for the same values.
TEST_F(WindowTest, PodCountRefusalsAreTheSharedRulesWords) {
    connect_to_unit();
    for (const test_support::refusal_case& r : test_support::refusal_cases()) {
        // The table is shared with other programs; only the rows marked for this one apply.
        if (!r.slave_config) continue;
        SCOPED_TRACE(r.name);
        boxes_.seen.clear();
        // Here typed[0] is the slave's ID and typed[1] the pod count, in the order of the two
        // inputs on the screen.
        find<QComboBox>("id_menu")->setCurrentText(QString::fromStdString("ID " + r.typed[0]));
        find<QLineEdit>("num_entry")->setText(QString::fromStdString(r.typed[1]));
        click("send_button");
        EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Warning", QString::fromStdString(r.refusal)}}));
    }
    EXPECT_TRUE(unit_.requests().empty());
}

TEST_F(WindowTest, DumpAsksTheSlaveForItsHistoryAndWritesTheLog) {
    connect_to_unit();
    // Answers the request for the history position with 20. Records begin at 4 and take 16
    // positions each, so 20 means (20 - 4) / 16 = 1 record.
    unit_.answer(3, {3, 20, 0, 250});
    // The one record: 17 bytes follow the first, 16 of data and the closing 250. The data's 1, 2,
    // 3, 4, 5 become "1-2-3 4:5" in the log, and the 2, 4 after them the failed watering of pod 4.
    unit_.answer(3, {17, 1, 2, 3, 4, 5, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250});
    click("his_button");
    // {13, 0, 0} asks for the position and {13, 1, n} for record n, counted from 0. With one
    // record only n = 0 is asked for.
    EXPECT_EQ(unit_.requests(), (std::vector<ardfunc::frame>{{13, 0, 0}, {13, 1, 0}}));
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "History log dumped."}}));
    const auto names = logs_.names();
    ASSERT_EQ(names.size(), 1u);
    // The spelling is that of the real file names; correcting it here alone would make the test
    // fail.
    EXPECT_TRUE(names[0].starts_with("histoy log "));
    // The line ends in CR LF on Linux too, so the comparison needs the file's exact bytes.
    EXPECT_EQ(test_support::read_file(logs_.path() / names[0]), "1 1-2-3 4:5  WATERING OF POD 4 HAS FAILED.\r\n");
    // The success box names the log's full path and offers to show it.
    EXPECT_EQ(boxes_.seen[0].informative, QString::fromStdString((logs_.path() / names[0]).string()));
}

// Some units answer position 0 once erased; any position below the first
// record's is an empty history.
TEST_F(WindowTest, ADumpOfAnEmptyHistoryWritesAnEmptyLogAndNamesThePosition) {
    connect_to_unit();
    unit_.answer(3, {3, 0, 0, 250});
    click("his_button");
    // Position 0 lies below 4, so the dump ends after the position request and asks for no record.
    EXPECT_EQ(unit_.requests(), (std::vector<ardfunc::frame>{{13, 0, 0}}));
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "History log dumped."}}));
    const auto names = logs_.names();
    // The log is created even when there is nothing to put in it; the box below explains why it is
    // empty.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(test_support::read_file(logs_.path() / names[0]), "");
    EXPECT_EQ(boxes_.seen[0].informative,
              "The unit's history position is 0, below 4, where its first record begins: it holds no records, so the log is "
              "empty.\n\n" +
                  QString::fromStdString((logs_.path() / names[0]).string()));
}

TEST_F(WindowTest, ADumpWritesIntoTheFolderTheWindowStartedInWhateverTheWorkingFolderBecomes) {
    // Declared before the working-folder guards, so both folders still exist when the guards are
    // destroyed.
    temp_folder started_in, later;
    std::unique_ptr<slave_config::slave_config_window> window;
    {
        const test_support::working_folder at_start(started_in.path());
        // No log folder is passed, unlike in the fixture, so the window takes the working folder
        // of this moment. The guard covers just this scope, and the working folder is a different
        // one by the time of the dump.
        window = std::make_unique<slave_config::slave_config_window>(std::chrono::milliseconds(150));
    }
    const test_support::working_folder meanwhile(later.path());
    window->show_connect_screen(QString::fromStdString(unit_.path()));
    window->show();
    // The fixture's helpers act on window_, so this second window is driven by hand. Opening ends
    // within the click, and the port can be checked without waiting.
    QTest::mouseClick(window->findChild<QPushButton*>("ok_button"), Qt::LeftButton);
    ASSERT_TRUE(window->port().is_open());
    unit_.answer(3, {3, 20, 0, 250});
    unit_.answer(3, {17, 1, 2, 3, 4, 5, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250});
    QTest::mouseClick(window->findChild<QPushButton*>("his_button"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->busy(); }, 20000));
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "History log dumped."}}));
    ASSERT_EQ(started_in.names().size(), 1u);
    EXPECT_TRUE(later.names().empty());
    // The fixture's own window is open as well; its folder must stay empty too.
    EXPECT_TRUE(logs_.names().empty());
}

TEST_F(WindowTest, ShowAfterADumpOpensTheViewerOnTheLog) {
    connect_to_unit();
    unit_.answer(3, {3, 20, 0, 250});
    unit_.answer(3, {17, 1, 2, 3, 4, 5, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250});
    // Names the button to press in the success box, instead of just closing it.
    boxes_.press = "Show";
    click("his_button");
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "History log dumped."}}));
    viewer::viewer_window* viewer = nullptr;
    // The viewer is a window of its own and the test is handed no pointer to it, so it is looked
    // for among the application's top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* v = dynamic_cast<viewer::viewer_window*>(w); v && v->isVisible()) viewer = v;
    }
    ASSERT_NE(viewer, nullptr);
    const auto names = logs_.names();
    ASSERT_EQ(names.size(), 1u);
    ASSERT_EQ(viewer->on_show().logs.size(), 1u);
    EXPECT_EQ(viewer->on_show().logs[0].path, logs_.path() / names[0]);
    EXPECT_EQ(viewer->on_show().records.size(), 1u);
    // Closed so that a later search for a visible viewer in the same process does not find this
    // one.
    viewer->close();
}

TEST_F(WindowTest, ClearWritesTheSevenByteEraseFrame) {
    connect_to_unit();
    // The erase frame has 7 bytes, not 3, so the unit must wait for 7 before it acknowledges.
    // Answering after 3 would split the frame.
    unit_.answer(7, {2, 55, 250});
    click("chis_button");
    EXPECT_EQ(unit_.requests(), (std::vector<ardfunc::frame>{{8, 0, 0, 0, 0, 0, 0}}));
    // The question is answered Yes here, as boxes_ does unless a test sets another answer. The
    // erase frame goes out only after that.
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{clear_question, {"Success", "Master log history erased"}}));
    EXPECT_EQ(boxes_.seen[0].icon, QMessageBox::Question);
}

TEST_F(WindowTest, ASilentUnitGivesNoResponseThenTheActionsOwnBox) {
    connect_to_unit();
    // asked holds the boxes shown before anything is sent; only the erase has one.
    struct row { const char* button; shown asked; QString failure; };
    const row rows[] = {
        {"send_button", {}, "Slave configuration failed."},
        {"his_button", {}, "Dump history has failed. No response."},
        {"chis_button", {clear_question}, "Failed to erase history."},
    };
    for (const row& r : rows) {
        boxes_.seen.clear();
        click(r.button);
        shown expected = r.asked;
        // A time-out is told in two boxes, first the general one, then the action's own. The first
        // title is compared exactly as the window spells it.
        expected.insert(expected.end(), {{"Warring", "no response"}, {"Failed", r.failure}});
        // The next row clicks another button on the same screen, so a time-out must leave the
        // connection open.
        EXPECT_EQ(boxes_.titles_and_texts(), expected) << r.button;
    }
    EXPECT_TRUE(logs_.names().empty());
}

TEST_F(WindowTest, AUnitGoneMidActionReturnsToTheConnectScreen) {
    const QString port = QString::fromStdString(unit_.path());
    connect_with(port, "19_200");
    // The unit takes the 3 bytes of the request and then hangs up instead of answering, so the
    // loss falls in the middle of the exchange.
    unit_.hang_up_after(3);
    click("send_button");
    QTest::qWait(50);  // nothing more is told once the window is idle again
    // A lost connection is told once: neither the "no response" box nor the action's own failure
    // box may come with it.
    ASSERT_EQ(boxes_.seen.size(), 1u);
    EXPECT_EQ(boxes_.seen[0].title, "Error");
    EXPECT_EQ(boxes_.seen[0].text, "The connection to the COM port was lost.");
    EXPECT_EQ(boxes_.seen[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(window_.port().is_open());
    EXPECT_EQ(count<QPushButton>("send_button"), 0);
    EXPECT_EQ(find<QLineEdit>("com_entry_port")->text(), port);
    // The entry comes back as it was typed, not rewritten as 19200.
    EXPECT_EQ(find<QLineEdit>("com_entry_speed")->text(), "19_200");
}

TEST_F(WindowTest, InputsAreOffWhileAnExchangeRunsAndNothingTypedIsReplayed) {
    connect_to_unit();
    // press() and not click(), which would return only after the exchange this test wants to look
    // into.
    press("send_button");  // the unit stays silent for the 150 ms time-out
    // The exchange runs on the port's thread: the window is free, its inputs off.
    EXPECT_FALSE(window_.screen()->isEnabled());
    // Disabling the screen is enough: in Qt the children of a disabled widget count as disabled
    // too.
    EXPECT_FALSE(find<QPushButton>("send_button")->isEnabled());
    EXPECT_FALSE(find<QLineEdit>("num_entry")->isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // This click and the key below must be dropped, not kept until the inputs are enabled again.
    QTest::mouseClick(find<QPushButton>("send_button"), Qt::LeftButton);
    QTest::keyClicks(find<QLineEdit>("num_entry"), "9");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.busy(); }, 20000));
    EXPECT_EQ(unit_.requests().size(), 0u);
    // No answer was queued, so the request's bytes land here and not in requests(). A replayed
    // click would make them {1, 0, 1, 1, 0, 1}.
    EXPECT_EQ(unit_.unexpected(), (std::vector<ardfunc::byte>{1, 0, 1}));  // one request, not two
    EXPECT_EQ(find<QLineEdit>("num_entry")->text(), "1");
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Warring", "no response"}, {"Failed", "Slave configuration failed."}}));
    EXPECT_TRUE(window_.screen()->isEnabled());
    // Null means that the wait cursor was taken back as often as it was set; one left over would
    // stay for the whole application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A window whose reads wait far longer than any test: only Cancel ends them soon.
class PatientWindowTest : public WindowTest {
protected:
    void SetUp() override {
        // The base window is shown as well, but only patient_ connects to the unit here.
        WindowTest::SetUp();
        patient_.show_connect_screen(QString::fromStdString(unit_.path()));
        patient_.show();
        QTest::mouseClick(patient_.findChild<QPushButton*>("ok_button"), Qt::LeftButton);
        ASSERT_TRUE(patient_.port().is_open());
    }
    // The limit of 10 s lies well under patient_'s 30 s time-out, so a wait that succeeds shows
    // that the exchange was cancelled and did not just run out.
    bool settles() { return QTest::qWaitFor([&] { return !patient_.busy(); }, 10000); }

    // As a member of the derived class it is destroyed before the fixture's unit, folder and box
    // closer, which it uses.
    slave_config::slave_config_window patient_{std::chrono::milliseconds(30000), logs_.path()};
};

TEST_F(PatientWindowTest, CancelEndsADumpWithoutALogAndThePortStaysUsable) {
    // Position 52 gives (52 - 4) / 16 = 3 records, the 3 in the progress text below.
    unit_.answer(3, {3, 52, 0, 250});  // three records
    unit_.answer(3, {17, 1, 2, 3, 4, 5, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250});
    // An empty answer takes the second record's request off the line without replying. The request
    // therefore counts in requests(), and the dump hangs there until it is cancelled.
    unit_.answer(3, {});  // then silence
    QTest::mouseClick(patient_.findChild<QPushButton*>("his_button"), Qt::LeftButton);
    // The dialog may not exist yet, so the pointer is tested before its visibility.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return patient_.actions().progress_dialog() && patient_.actions().progress_dialog()->isVisible(); }, 5000));
    QProgressDialog* progress = patient_.actions().progress_dialog();
    EXPECT_EQ(progress->labelText(), "Fetching history record 1 of 3");
    // Searched without a name: the dialog's button has none the test relies on, and its text is
    // checked next.
    auto* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), "Cancel");
    cancel->click();
    ASSERT_TRUE(settles());  // long before the 30 s time-out
    EXPECT_TRUE(boxes_.seen.empty());
    // One record had already arrived, but a cancelled dump writes no partial log.
    EXPECT_TRUE(logs_.names().empty());
    EXPECT_TRUE(patient_.screen()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A new exchange right after the cancelled one shows that the old read no longer holds the
    // port or takes the answer.
    unit_.answer(3, {2, 55, 250});
    QTest::mouseClick(patient_.findChild<QPushButton*>("send_button"), Qt::LeftButton);
    ASSERT_TRUE(settles());
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "Slave configuration successful"}}));
    // The whole conversation in order: the position, record 0, record 1 that stayed unanswered,
    // then the send after the cancel. Nothing was repeated.
    EXPECT_EQ(unit_.requests(), (std::vector<ardfunc::frame>{{13, 0, 0}, {13, 1, 0}, {13, 1, 1}, {1, 0, 1}}));
}

TEST_F(PatientWindowTest, ClosingDuringAnActionCancelsItAndCloses) {
    QTest::mouseClick(patient_.findChild<QPushButton*>("chis_button"), Qt::LeftButton);  // never answered
    // The click returns once the modal question has been answered, and by then the erase is under
    // way.
    ASSERT_TRUE(patient_.busy());
    EXPECT_TRUE(patient_.close());
    EXPECT_FALSE(patient_.isVisible());
    // The window is hidden at once, but its exchange still has to wind up on the port's thread.
    ASSERT_TRUE(settles());
    QTest::qWait(50);
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{clear_question}));  // only the question, answered before
}

TEST_F(WindowTest, AUnitGoneWhileIdleReturnsToTheConnectScreen) {
    std::string path;
    // Fills in path and gives the unit's end as a plain descriptor, so that the test itself
    // chooses when to close it.
    const int unit_side = test_support::open_raw_pty(path);
    const QString port = QString::fromStdString(path);
    connect_with(port, "19_200");
    ASSERT_TRUE(window_.port().is_open());
    ::close(unit_side);  // unplugged while nobody talks to it
    // Nothing is sent here, so the window must notice the hang-up by itself, without an exchange
    // failing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window_.port().is_open(); }, 2000));
    QTest::qWait(50);  // and no second box
    ASSERT_EQ(boxes_.seen.size(), 1u);
    EXPECT_EQ(boxes_.seen[0].title, "Error");
    EXPECT_EQ(boxes_.seen[0].text, "The connection to the COM port was lost.");
    EXPECT_EQ(boxes_.seen[0].icon, QMessageBox::Critical);
    EXPECT_FALSE(boxes_.seen[0].informative.isEmpty());
    EXPECT_EQ(count<QPushButton>("send_button"), 0);
    // Fatal, because the entries read below exist only on the connect screen.
    ASSERT_EQ(count<QPushButton>("ok_button"), 1);
    EXPECT_EQ(find<QLineEdit>("com_entry_port")->text(), port);
    EXPECT_EQ(find<QLineEdit>("com_entry_speed")->text(), "19_200");
}

// Disconnect, on the window's context menu beside About, goes back to the
// connect screen without a box, the port closed and the entries as typed;
// connecting again works as the first time.
TEST_F(WindowTest, DisconnectOnTheContextMenuReturnsToTheConnectScreenWithoutABox) {
    auto* disconnect = find<QAction>("disconnect");
    ASSERT_NE(disconnect, nullptr);
    // The qualified call is needed because the window has an actions() of its own, which hides the
    // one from QWidget.
    EXPECT_TRUE(window_.QWidget::actions().contains(disconnect));
    EXPECT_FALSE(disconnect->isEnabled()) << "nothing to disconnect yet";
    // The leading blank is dropped for opening but has to be back in the entry after the
    // disconnect.
    const QString port = " " + QString::fromStdString(unit_.path());
    connect_with(port, "9_600");
    ASSERT_TRUE(window_.port().is_open());
    EXPECT_TRUE(disconnect->isEnabled());
    disconnect->trigger();
    EXPECT_FALSE(window_.port().is_open());
    EXPECT_FALSE(disconnect->isEnabled());
    EXPECT_EQ(count<QPushButton>("send_button"), 0);
    ASSERT_EQ(count<QPushButton>("ok_button"), 1);
    EXPECT_EQ(find<QLineEdit>("com_entry_port")->text(), port);
    EXPECT_EQ(find<QLineEdit>("com_entry_speed")->text(), "9_600");
    EXPECT_TRUE(boxes_.seen.empty());
    // Connects with the entries just as they were restored, blank and underscore included.
    click("ok_button");
    ASSERT_TRUE(window_.port().is_open());
    unit_.answer(3, {2, 55, 250});
    click("send_button");
    EXPECT_EQ(unit_.requests(), (std::vector<ardfunc::frame>{{1, 0, 1}}));
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "Slave configuration successful"}}));
}

TEST_F(WindowTest, ARelativePathOpensFromTheWorkingFolder) {
    // The working folder is the test's own folder; the links lead to the unit.
    const test_support::working_folder in_logs(logs_.path());
    // A real folder, so that "sub/../unit" resolves to the link beside it.
    std::filesystem::create_directory(logs_.path() / "sub");
    std::filesystem::create_symlink(unit_.path(), logs_.path() / "unit");
    std::filesystem::create_symlink(unit_.path(), logs_.path() / "sub" / "unit");
    for (const QString text : {"./unit", "sub/unit", "sub/../unit"}) {
        SCOPED_TRACE(text.toStdString());
        boxes_.seen.clear();
        ASSERT_NO_FATAL_FAILURE(connect_with(text));
        ASSERT_TRUE(window_.port().is_open());
        unit_.answer(3, {2, 55, 250});
        click("send_button");
        EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "Slave configuration successful"}}));
        // Back to the connect screen for the next row.
        window_.port().close();
        // Sending on the closed port leads back to the connect screen, where the next row starts.
        // Any box this gives is cleared at the top of the loop.
        click("send_button");
        ASSERT_EQ(count<QPushButton>("ok_button"), 1);
    }
    // One request for each of the three rows; the sends on the closed port reached no unit.
    EXPECT_EQ(unit_.requests().size(), 3u);
}

TEST_F(WindowTest, AUnitGoneRightAfterItsAnswerIsToldAfterTheAnswersBox) {
    std::string path;
    const int unit_side = test_support::open_raw_pty(path);
    connect_with(QString::fromStdString(path));
    ASSERT_TRUE(window_.port().is_open());
    // The test plays the unit by hand from here on, so it must get control back before the
    // exchange ends.
    press("send_button");
    ardfunc::byte request[3];
    // A read may give fewer bytes than asked for, so it repeats until all 3 are in. Blocking here
    // is possible because the request is written on the port's thread, not on this one.
    for (std::size_t got = 0; got < sizeof request;) {
        const ssize_t n = ::read(unit_side, request + got, sizeof request - got);
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    // The box is modal: what happens while it is open runs from a timer inside its loop.
    boxes_.pause();
    QTimer unplug;
    QObject::connect(&unplug, &QTimer::timeout, [&] {
        // The timer ticks on until the answer's box is really open; only then is the unit
        // unplugged.
        if (!qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return;
        // Stopped first, so that the descriptor is closed only once.
        unplug.stop();
        ::close(unit_side);  // unplugged while its answer's box is open
        // Leaves the box open for another 100 ms, so that the loss reaches the window while the
        // box is still up. Only then may the box be closed.
        QTimer::singleShot(100, [&] { boxes_.resume(); });
    });
    // Started before the answer is written, so it is already ticking when the box opens its own
    // event loop.
    unplug.start(5);
    const ardfunc::byte ack[] = {2, 55, 250};
    ASSERT_EQ(::write(unit_side, ack, sizeof ack), 3);
    // Both conditions are needed: the port can be closed while the window is still busy with its
    // boxes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window_.port().is_open() && !window_.busy(); }, 5000));
    QTest::qWait(50);
    // The order matters: the answer did arrive and is told first, the loss after it.
    EXPECT_EQ(boxes_.titles_and_texts(), (shown{{"Success", "Slave configuration successful"},
                                                {"Error", "The connection to the COM port was lost."}}));
    EXPECT_EQ(count<QPushButton>("ok_button"), 1);
}

TEST_F(WindowTest, ClearAsksFirstAndSendsNothingUnlessTheAnswerIsYes) {
    connect_to_unit();
    // No is the default: Enter answers No, as Escape and the No button do.
    struct row { const char* how; int key; };
    const row rows[] = {{"No button", 0}, {"Enter", Qt::Key_Return}, {"Escape", Qt::Key_Escape}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.how);
        boxes_.seen.clear();
        boxes_.answer = QMessageBox::No;
        QTimer keys;
        if (r.key != 0) {
            // While paused, boxes_ does not close the question before the key has been sent.
            boxes_.pause();
            QObject::connect(&keys, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr) return;
                keys.stop();
                // Recorded by hand because boxes_ is paused; the check after the click can then be
                // the same for all rows.
                boxes_.seen.push_back({box->windowTitle(), box->text(), box->icon(), {}});
                QTest::keyClick(box, static_cast<Qt::Key>(r.key));
            });
            keys.start(10);
        }
        // Returns only after the question is closed, so resuming afterwards cannot interfere with
        // the key.
        click("chis_button");
        boxes_.resume();
        EXPECT_EQ(boxes_.titles_and_texts(), (shown{clear_question}));
        EXPECT_TRUE(window_.port().is_open());
    }
    QTest::qWait(50);
    EXPECT_TRUE(unit_.requests().empty());
    // Both lists are checked, since an erase frame sent without a queued answer would be found
    // only here.
    EXPECT_TRUE(unit_.unexpected().empty());
}

TEST_F(WindowTest, TheKeyboardFocusStaysOnTheButtonPressedSoSpaceRepeatsIt) {
    connect_to_unit();
    window_.activateWindow();
    // Keyboard focus depends on an active window, so the test stops here if the window does not
    // become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    // sent holds the frames of both presses; the size of the first also tells how many bytes the
    // unit waits for, 3 or 7.
    struct row { const char* button; std::vector<ardfunc::byte> ack; std::vector<ardfunc::frame> sent; };
    const row rows[] = {
        {"send_button", {2, 55, 250}, {{1, 0, 1}, {1, 0, 1}}},
        {"chis_button", {2, 55, 250}, {{8, 0, 0, 0, 0, 0, 0}, {8, 0, 0, 0, 0, 0, 0}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.button);
        const auto before = unit_.requests().size();
        find<QPushButton>(r.button)->setFocus();
        // The second press is the real test. The inputs are disabled during the first exchange,
        // and a disabled widget loses the focus in Qt, so the window has to give it back.
        for (int press = 0; press < 2; ++press) {
            unit_.answer(r.sent[0].size(), r.ack);
            // The window's focus is where the keyboard goes once the window is active again.
            ASSERT_NE(window_.focusWidget(), nullptr);
            QTest::keyClick(window_.focusWidget(), Qt::Key_Space);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.busy(); }, 20000));
            EXPECT_EQ(window_.focusWidget(), find<QPushButton>(r.button)) << "after press " << press + 1;
        }
        const auto requests = unit_.requests();
        ASSERT_EQ(requests.size(), before + 2);
        // Only the frames added by this row are compared; those of the row before are skipped.
        EXPECT_EQ(std::vector<ardfunc::frame>(requests.begin() + static_cast<long>(before), requests.end()), r.sent);
    }
    EXPECT_TRUE(unit_.unexpected().empty());
}

TEST_F(WindowTest, ALostConnectionSaysInPlainWordsWhatHappenedAndToWhichDevice) {
    std::string path;
    const int unit_side = test_support::open_raw_pty(path);
    connect_with(QString::fromStdString(path));
    ASSERT_TRUE(window_.port().is_open());
    ::close(unit_side);
    // Waits for the box as well as the port, because the port may be closed before the box is
    // recorded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.port().is_open() && !boxes_.seen.empty(); }, 2000));
    EXPECT_EQ(boxes_.seen[0].text, "The connection to the COM port was lost.");
    // The system's own words only where they help: a closed pty leaves misleading ones.
    EXPECT_EQ(boxes_.seen[0].informative,
              "The unit stopped answering or was unplugged (" + QString::fromStdString(path) + ").");
}

TEST_F(WindowTest, ThePortThatOpenedIsSuggestedFirstNextTimeAndTheEntriesStartAsBefore) {
    connect_to_unit();
    window_.port().close();
    // A second window, so the suggestion must come from something remembered outside the first
    // one.
    slave_config::slave_config_window next{std::chrono::milliseconds(150), logs_.path()};
    next.show_connect_screen();
    auto* port = next.findChild<QLineEdit*>("com_entry_port");
    auto* speed = next.findChild<QLineEdit*>("com_entry_speed");
    // The remembered port is only suggested; the entry still starts with the usual 3.
    EXPECT_EQ(port->text(), "3");
    EXPECT_EQ(speed->text(), "9600");
    ASSERT_NE(port->completer(), nullptr);
    // The suggestions are filled in after the screen is shown, so the first row has to be waited
    // for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return port->completer()->model()->rowCount() > 0; }, 2000));
    // The list of ports present arrives later still and must not push the remembered port from the
    // first place.
    QTest::qWait(100);  // and after the ports present were listed
    EXPECT_EQ(port->completer()->model()->index(0, 0).data().toString(), QString::fromStdString(unit_.path()));
    ASSERT_NE(speed->completer(), nullptr);
    EXPECT_EQ(speed->completer()->model()->index(0, 0).data().toString(), "9600");
}

TEST_F(WindowTest, F1ShowsTheAboutBoxAndLeavesTheScreenAsItIs) {
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    // Sent to the focused widget when there is one, as a real key press would be; otherwise the
    // window gets it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window_, Qt::Key_F1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes_.seen.empty(); }, 2000));
    EXPECT_EQ(boxes_.seen[0].title, "About Slave configuration");
    EXPECT_TRUE(boxes_.seen[0].text.contains(program_info::version));
    EXPECT_TRUE(boxes_.seen[0].text.contains(QString::fromStdString(logs_.path().string()))) << boxes_.seen[0].text.toStdString();
    EXPECT_TRUE(boxes_.seen[0].text.contains("Quick start"));
    EXPECT_EQ(text_at(0, 0), "Enter COM port number:");
}

// The log folder: a folder that cannot be written is told before anything is
// fetched, and a history fetched whole is never lost for want of a folder.
class LogFolderTest : public WindowTest {
protected:
    // Replaces the folder dialog with a function that counts the calls and gives answer_, so no
    // real dialog opens.
    void SetUp() override {
        WindowTest::SetUp();
        window_basics::ask_for_folders_with([this](QWidget*, const std::filesystem::path&) {
            ++asked_;
            // Runs before answer_ is returned, so a test can change the conditions, or the answer
            // itself, while the dialog would be open.
            if (on_ask_) on_ask_();
            return answer_;
        });
    }
    // The replacement holds a pointer to this fixture and was set through a free function, so it
    // must be removed before the fixture goes.
    void TearDown() override { window_basics::ask_for_folders_with({}); }
    // The script for a dump of one record: position 20, then the record. Call it once for each
    // dump that is expected to reach the unit.
    void answer_one_record() {
        unit_.answer(3, {3, 20, 0, 250});
        unit_.answer(3, {17, 1, 2, 3, 4, 5, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250});
    }

    temp_folder other_;
    std::filesystem::path answer_;  // what the folder dialog answers; empty: Cancel
    std::function<void()> on_ask_;
    int asked_ = 0;
};

TEST_F(LogFolderTest, AFolderThatCannotBeWrittenIsToldBeforeAnythingIsFetched) {
    connect_to_unit();
    window_.log_folder().choose("/proc");  // no one may make a file there, root included
    boxes_.press = "Cancel";
    click("his_button");
    ASSERT_EQ(boxes_.seen.size(), 1u);
    EXPECT_EQ(boxes_.seen[0].title, "Error");
    EXPECT_TRUE(boxes_.seen[0].text.startsWith("Can't write in /proc: ")) << boxes_.seen[0].text.toStdString();
    EXPECT_GT(boxes_.seen[0].text.size(), QString("Can't write in /proc: ").size());  // the system's reason
    // Cancel in the error box ends the action without going on to the folder dialog.
    EXPECT_EQ(asked_, 0);
    QTest::qWait(50);
    EXPECT_TRUE(unit_.requests().empty());
    EXPECT_TRUE(unit_.unexpected().empty());
    EXPECT_TRUE(window_.screen()->isEnabled());

    // Another folder chosen from that box: the dump goes there, and so do the next ones.
    boxes_.seen.clear();
    boxes_.press = "Choose another folder…";
    answer_ = other_.path();
    answer_one_record();
    click("his_button");
    // The system's reason varies, so the first box's text is compared with itself; what counts is
    // its title and the success that follows.
    EXPECT_EQ(boxes_.titles_and_texts(),
              (shown{{"Error", boxes_.seen[0].text}, {"Success", "History log dumped."}}));
    ASSERT_EQ(other_.names().size(), 1u);
    EXPECT_EQ(window_.log_folder().path(), other_.path());
    // Only the second dump reached the unit: one request for the position and one for the record.
    EXPECT_EQ(unit_.requests(), (std::vector<ardfunc::frame>{{13, 0, 0}, {13, 1, 0}}));
}

TEST_F(LogFolderTest, AFetchedHistoryWhoseLogWasRefusedIsWrittenIntoAnotherFolder) {
    connect_to_unit();
    // Optional, so that the limit can be lifted in the middle of the dump.
    std::optional<test_support::file_size_limit> full_disk;
    // The log's line has passed 10 bytes by the end of its time, "1 1-2-3 4:5" being 11
    // characters, so the write fails part of the way.
    full_disk.emplace(10);  // the check's empty file fits, the log does not
    // Lifts the limit while the folder is being chosen, so the second write succeeds.
    on_ask_ = [&] { full_disk.reset(); };
    answer_ = other_.path();
    boxes_.press = "Choose another folder…";
    answer_one_record();
    click("his_button");
    ASSERT_EQ(boxes_.seen.size(), 2u) << testing::PrintToString(boxes_.titles_and_texts());
    EXPECT_EQ(boxes_.seen[0].title, "Log not written");
    EXPECT_TRUE(boxes_.seen[0].text.startsWith("The history was fetched (1 records), but its log could not be written: "))
        << boxes_.seen[0].text.toStdString();
    EXPECT_EQ(boxes_.seen[0].informative, "Choose another folder to write it into. Cancel drops the history.");
    EXPECT_EQ(boxes_.seen[1].title, "Success");
    EXPECT_EQ(boxes_.seen[1].text, "History log dumped.");
    // The refused log leaves no cut-off file behind in the first folder.
    EXPECT_TRUE(logs_.names().empty());
    const auto names = other_.names();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(test_support::read_file(other_.path() / names[0]), "1 1-2-3 4:5  WATERING OF POD 4 HAS FAILED.\r\n");
    EXPECT_EQ(boxes_.seen[1].informative, QString::fromStdString((other_.path() / names[0]).string()));
    EXPECT_EQ(window_.log_folder().path(), other_.path());
    EXPECT_EQ(unit_.requests().size(), 2u);  // fetched once
}

TEST_F(LogFolderTest, OnlyCancelDropsAFetchedHistory) {
    connect_to_unit();
    // Kept to the end of the test, so writing into the other folder fails as well.
    const test_support::file_size_limit full_disk(10);  // every folder is full
    answer_ = other_.path();
    int offers = 0;
    boxes_.press = "Choose another folder…";
    on_ask_ = [&] {
        // The first box leads to a folder, whose write fails and opens a second box. That one
        // leads to another choice, during which the button changes to Cancel; the write fails
        // again, and Cancel ends the third box. That makes 2 choices and 3 boxes.
        if (++offers == 2) boxes_.press = "Cancel";  // the second offer is declined
    };
    answer_one_record();
    click("his_button");
    EXPECT_EQ(asked_, 2);
    ASSERT_EQ(boxes_.seen.size(), 3u) << testing::PrintToString(boxes_.titles_and_texts());
    for (const auto& box : boxes_.seen) EXPECT_EQ(box.title, "Log not written");
    EXPECT_TRUE(logs_.names().empty());
    // The writes into the chosen folder failed too and must leave nothing there.
    EXPECT_TRUE(other_.names().empty());
}

TEST_F(LogFolderTest, TheContextMenusLogFolderIsWhereTheNextDumpGoesAndAboutSaysSo) {
    auto* entry = window_.findChild<QAction*>("log_folder");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(window_.QWidget::actions().contains(entry));  // on the context menu, beside About
    answer_ = other_.path();
    // Opens the folder choice, which the fixture answers with other_.
    entry->trigger();
    EXPECT_EQ(window_.log_folder().path(), other_.path());
    window_.findChild<QAction*>("about")->trigger();
    ASSERT_EQ(boxes_.seen.size(), 1u);
    EXPECT_TRUE(boxes_.seen[0].text.contains("Logs are written into " + QString::fromStdString(other_.path().string())));
    // Remembered: the next window writes there too.
    slave_config::slave_config_window next{std::chrono::milliseconds(150), logs_.path()};
    // The remembered folder wins over the one passed to the constructor, which was logs_.
    EXPECT_EQ(next.log_folder().path(), other_.path());
}
