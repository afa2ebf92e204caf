// SPDX-License-Identifier: GPL-3.0-or-later
// The window's two screens and the actions behind their buttons.
#include "slave_config/slave_config_window.hpp"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <utility>

#include "ardfunc/commands.hpp"
#include "ardfunc/history_dump.hpp"
#include "desktop/connect_screen.hpp"
#include "desktop/connection_menu.hpp"
#include "desktop/dump_saving.hpp"
#include "desktop/message_presenter.hpp"
#include "input/command_values.hpp"
#include "viewer/viewer_window.hpp"
#include "window_basics/about.hpp"

namespace slave_config {

namespace {

// The parent owns the returned button, so the caller never deletes it; the object name lets it be
// found with findChild.
QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

// Members are built in the order of their declaration in the class: port_ comes before actions_,
// which is handed port_, and on destruction actions_ goes first. Keep that order when adding
// members.
slave_config_window::slave_config_window(std::chrono::milliseconds read_timeout,
                                         const std::filesystem::path& start_folder, QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)), log_folder_(window_basics::this_program_rule(start_folder)),
      port_(read_timeout), actions_(this, port_) {
    setWindowTitle("Slave configuration");
    // A menu bar would move the two screens down: About (also on F1), the log
    // folder and the Connection menu are on the window's own context menu,
    // which leaves the screens as they are.
    QAction* about = window_basics::about_action(this, [this] {
        // The facts are put together when the function is called, so a log folder chosen after
        // construction is the one named.
        return window_basics::about_facts{windowTitle(), window_basics::logs_written_into(log_folder_.path()),
                                          "Quick start"};
    });
    about->setShortcut(Qt::Key_F1);
    about->setShortcutContext(Qt::WindowShortcut);
    addAction(log_folder_.choose_action(this));
    addAction(about);
    addAction(desktop::connection_menu(this)->menuAction());
    // Back to the connect screen, for another port or speed.
    disconnect_ = new QAction("&Disconnect", this);
    disconnect_->setObjectName("disconnect");
    // Without an open port there is nothing to disconnect; show_configuration_screen enables the
    // action and show_connect_screen disables it again.
    disconnect_->setEnabled(false);
    connect(disconnect_, &QAction::triggered, this, [this] { end_connection(); });
    addAction(disconnect_);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Leads a connection lost during an action back to the connect screen through connection_lost.
    actions_.on_connection_lost([this](const std::string& reason) { connection_lost(reason); });
}

slave_config_window::~slave_config_window() = default;

// Swaps the single screen below the layout. The first call finds screen_ null and only adds; later
// calls retire the old screen first.
void slave_config_window::replace_screen(QWidget* screen) {
    if (screen_ != nullptr) {
        // The old screen may hold the button whose click runs this code.
        screen_->hide();
        layout_->removeWidget(screen_);
        // Deletion waits for the event loop. A click on OK runs open_com, then
        // show_configuration_screen, then this, all inside the connect screen's own signal; a
        // plain delete would destroy the sender while it is still emitting.
        screen_->deleteLater();
    }
    screen_ = screen;
    layout_->addWidget(screen_);
}

void slave_config_window::show_connect_screen(const QString& port_text, const QString& speed_text) {
    disconnect_->setEnabled(false);
    // Both widgets belong to the configuration screen, which is about to be deleted. Clearing the
    // pointers avoids leaving them dangling, and send() takes a null num_entry_ to mean that there
    // is nothing to send from.
    id_menu_ = nullptr;
    num_entry_ = nullptr;
    auto* screen = new desktop::connect_screen(port_text, speed_text, this);
    screen->on_ok([this](const QString& port, const QString& speed) { open_com(port, speed); });
    replace_screen(screen);
}

void slave_config_window::show_configuration_screen() {
    auto* screen = new QWidget(this);
    screen->setObjectName("configuration_screen");
    auto* grid = new QGridLayout(screen);
    grid->setContentsMargins(0, 0, 0, 0);  // the window's own margins frame it
    id_menu_ = new QComboBox(screen);
    id_menu_->setObjectName("id_menu");
    id_menu_->addItems(id_names);
    num_entry_ = new QLineEdit("1", screen);
    num_entry_->setObjectName("num_entry");
    auto* send_button = button("Send", "send_button", screen);
    auto* his_button = button("Dump history log to file", "his_button", screen);
    auto* chis_button = button("Clear history on this slave", "chis_button", screen);
    grid->addWidget(new QLabel("Configurate a salve", screen), 0, 0, 1, 2);
    grid->addWidget(new QLabel("Assign ID to slave: ", screen), 1, 0);
    grid->addWidget(id_menu_, 1, 1);
    grid->addWidget(new QLabel("Enter number of pods assigned to this slave: ", screen), 2, 0);
    grid->addWidget(num_entry_, 2, 1);
    grid->addWidget(send_button, 3, 0, 1, 2);
    // An empty label keeps row 4 as a gap between Send and the history buttons.
    grid->addWidget(new QLabel(screen), 4, 0);
    grid->addWidget(his_button, 5, 0);
    grid->addWidget(chis_button, 5, 1);
    connect(send_button, &QPushButton::clicked, this, [this] { send(); });
    connect(his_button, &QPushButton::clicked, this, [this] { dump_history_log(); });
    connect(chis_button, &QPushButton::clicked, this, [this] { clear_history(); });
    replace_screen(screen);
    disconnect_->setEnabled(true);
}

void slave_config_window::open_com(const QString& port, const QString& speed) {
    // Stored before the attempt, so the texts are kept even when opening fails; end_connection and
    // connection_lost fill the connect screen from them.
    last_port_text_ = port;
    last_speed_text_ = speed;
    if (!desktop::open_typed_port(port_, port, speed, this)) return;
    show_configuration_screen();
}

void slave_config_window::send() {
    if (num_entry_ == nullptr || busy()) return;
    // The pod count's rule is podctl's too; a text that is no number is let be, as ever.
    const input::value_rule rule =
        input::rule_of(*ardfunc::protocol::find_command("config_slave", ardfunc::protocol::unit_form::slave), 1);
    // Three ways on: a text that is no number ends silently, a number outside the rule brings a
    // warning box, and only an accepted value reaches the port.
    const input::checked_value pods = input::check_value(rule, num_entry_->text().toStdString());
    if (pods.status == input::verdict::not_a_number) return;
    if (pods.status == input::verdict::out_of_range) {
        desktop::show_box(this, ardfunc::box_kind::warning, "Warning", QString::fromStdString(input::refusal_text(rule)));
        return;
    }
    // The position in id_names is sent, counted from zero: "ID 1" gives 0 and "ID 6" gives 5. The
    // menu is filled from the same list, so the text is found; reordering id_names would change
    // what is sent.
    const long long id_selected = id_names.indexOf(id_menu_->currentText());
    const long long no_pods = pods.value;
    // The values were read from the widgets beforehand and are captured by copy, because the job
    // runs on the port's thread, where widgets must not be touched.
    actions_.run_and_report<ardfunc::command_outcome>(
        screen_, "Send", [id_selected, no_pods](ardfunc::ser_com& port) {
            return ardfunc::config_slave(port, id_selected, no_pods);
        });
}

void slave_config_window::dump_history_log() {
    if (busy() || !desktop::ready_to_write_logs(this, log_folder_)) return;
    // The first function does the exchange and works on its own copy of the folder path, so it
    // needs nothing from the window. The second receives the outcome and may use the window to
    // present it and open the viewer.
    actions_.run_with_progress<ardfunc::dump_outcome>(
        screen_, "Dump history log to file",
        [folder = log_folder_.path()](ardfunc::ser_com& port, const ardfunc::dump_progress& progress) {
            return ardfunc::dump_history_into(port, ardfunc::protocol::unit_form::slave, folder, progress);
        },
        [this](const ardfunc::dump_outcome& outcome) {
            desktop::present_dump_into(this, outcome, log_folder_,
                                       [this](const QString& log) { viewer::show_history_viewer(log, this); });
        });
}

void slave_config_window::clear_history() {
    if (busy()) return;
    // Erasing cannot be undone, and its button sits beside the dump's.
    const auto answer = QMessageBox::question(this, clear_question_title, clear_question_text,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Any answer but Yes ends here, before anything is handed to the port.
    if (answer != QMessageBox::Yes) return;
    // The 7-byte erase frame is the one the units are known to accept.
    actions_.run_and_report<ardfunc::command_outcome>(
        screen_, "Clear history on this slave",
        [](ardfunc::ser_com& port) { return ardfunc::clean_master_his(port); });
}

void slave_config_window::end_connection() {
    // An action's progress dialog has Cancel; the port is not pulled from under it.
    if (!port_.is_open() || busy()) return;
    // The port is closed before the connect screen appears, so the same port can be opened again
    // from there.
    port_.close();
    show_connect_screen(last_port_text_, last_speed_text_);
}

// Has no busy() test, unlike end_connection, since it is called on behalf of an action. The
// connect screen is restored before the box is shown, so the user finds it ready behind the
// message.
void slave_config_window::connection_lost(const std::string& reason) {
    port_.close();
    show_connect_screen(last_port_text_, last_speed_text_);
    desktop::show_connection_lost(this, desktop::typed_device(last_port_text_), reason);
}

void slave_config_window::closeEvent(QCloseEvent* event) {
    // Abandoning comes before the close is accepted, so a running action is told to stop while the
    // window still exists; with no action running the window simply closes.
    if (actions_.busy()) actions_.abandon();
    event->accept();
}

}  // namespace slave_config
