// SPDX-License-Identifier: GPL-3.0-or-later
// The panel: its groups laid out, the exchange behind every button, and the
// History group (the other groups are in panel_clock, panel_settings and panel_sensors).
#include "master_panel/panel_screen.hpp"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>

#include "ardfunc/commands.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/history_dump.hpp"
#include "ardfunc/traced_port.hpp"
#include "ardfunc/report.hpp"
#include "desktop/dump_saving.hpp"
#include "desktop/message_presenter.hpp"
#include "panel_widgets.hpp"

namespace master_panel {

using namespace widgets;

namespace {

// The reply's bytes as they came, for the tooltip of the field that shows it.
QString received_text(const ardfunc::reply& reply) {
    // Must come before the reply is dereferenced below: an empty one holds no bytes.
    if (!reply) return "Nothing came.";
    return "Received " + QString::fromStdString(ardfunc::trace_bytes_text(*reply)) + ", also in View → Traffic.";
}

}  // namespace

// Each group function creates its widgets, stores the ones needed later in members and connects
// its buttons. The button handlers then go through command(), query() or dump_history(), which
// wrap the port for the trace and hand the work to the action runner.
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
    // Row 3 holds nothing; it takes the spare height, so the groups stay together at the top.
    grid->setRowStretch(3, 1);
    // Must follow clock_group(), which creates the fields and the timer this uses. The panel is
    // not visible yet, so this only fills the fields; showEvent() starts the ticking.
    use_computer_time();
}

QWidget* panel_screen::history_group() {
    auto* group = new QGroupBox("&History", this);
    group->setObjectName("history_group");
    auto* grid = new QGridLayout(group);
    auto* dump = button("&Dump master history", "dump_history", group);
    auto* erase = button("&Erase master history", "erase_history", group);
    auto* where = new QLabel("The log is written into the log folder, named in the status bar; File → Log folder… changes it.", group);
    where->setWordWrap(true);
    // A slave's own history: the master erases it on the slave (command 9).
    erase_slave_ = unit_menu("Slave", "erase_slave", group);
    erase_slave_->setPlaceholderText("choose");
    // An index is a slave number and 0 is a valid one, so "none chosen" has to be -1. It also
    // makes the placeholder show, and erase_slave_history() refuses it, so no slave is erased
    // merely because it came first in the menu.
    erase_slave_->setCurrentIndex(-1);
    erase_slave_->setToolTip("The slave whose history \"Erase slave history\" erases, through the master");
    auto* erase_slave = button("Erase sla&ve history", "erase_slave_history", group);
    history_refusals_ = new refusal_caption(group);
    history_refusals_->setObjectName("history_refusal");
    grid->addWidget(dump, 0, 0);
    grid->addWidget(erase, 0, 1);
    grid->addWidget(erase_slave_, 1, 0, Qt::AlignRight);
    grid->addWidget(erase_slave, 1, 1);
    grid->addWidget(where, 2, 0, 1, 3);
    grid->addWidget(history_refusals_, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    connect(dump, &QPushButton::clicked, this, [this] { dump_history(); });
    connect(erase, &QPushButton::clicked, this, [this] { erase_history(); });
    connect(erase_slave, &QPushButton::clicked, this, [this] { erase_slave_history(); });
    return group;
}

// Wraps an exchange so that its traffic also reaches the trace. Callers name Outcome themselves,
// since it cannot be deduced from a bare lambda.
template <typename Outcome>
desktop::action_runner::exchange<Outcome> panel_screen::traced(desktop::action_runner::exchange<Outcome> operation) const {
    // The sink is copied into the lambda, which therefore does not reach back into the panel while
    // the exchange runs.
    return [operation = std::move(operation), trace = trace_](ardfunc::ser_com& port) {
        // Lives for this one call; the operation uses it as an ordinary port and needs no
        // knowledge of the trace.
        ardfunc::traced_port line(port, trace);
        return operation(line);
    };
}

// The same wrapping for an exchange that reports progress; the progress argument is passed through
// untouched.
template <typename Outcome>
desktop::action_runner::exchange_with_progress<Outcome> panel_screen::traced(
    desktop::action_runner::exchange_with_progress<Outcome> operation) const {
    return [operation = std::move(operation), trace = trace_](ardfunc::ser_com& port,
                                                               const ardfunc::dump_progress& progress) {
        ardfunc::traced_port line(port, trace);
        return operation(line, progress);
    };
}

// Clears the status bar, so that a refusal from an earlier click does not stand there during a new
// exchange. Marks on the fields and captions stay.
void panel_screen::starting_exchange() { tell_status_bar(this, {}); }

// The path of every button that sends something and expects only an acknowledgement. The operation
// is traced and run by the action runner, and the handler below gets its outcome. The acknowledged
// callback is optional and runs before the outcome is presented.
void panel_screen::command(const QString& title, std::function<ardfunc::command_outcome(ardfunc::ser_com&)> operation,
                           std::function<void()> acknowledged) {
    starting_exchange();
    actions_.run<ardfunc::command_outcome>(
        this, title, traced<ardfunc::command_outcome>(std::move(operation)),
        [this, acknowledged = std::move(acknowledged)](const ardfunc::command_outcome& outcome) {
            // Calling an empty std::function throws, so its presence is tested first.
            if (acknowledged && outcome.acknowledged()) acknowledged();
            desktop::present(window(), ardfunc::report(outcome), desktop::silence_told::in_one_box);
        });
}

// The path of the buttons that read something. The field is written whatever the outcome, so
// describe must be callable and must cope with an empty reply. The same goes for fill, except that
// it may be left out.
void panel_screen::query(QLineEdit* shown, const QString& title,
                         std::function<ardfunc::reply_outcome(ardfunc::ser_com&)> ask,
                         std::function<QString(const QTime&, const ardfunc::reply&)> describe, reply_handler fill) {
    starting_exchange();
    actions_.run<ardfunc::reply_outcome>(
        this, title,
        traced<ardfunc::reply_outcome>(std::move(ask)),
        [this, shown, describe = std::move(describe), fill = std::move(fill)](const ardfunc::reply_outcome& outcome) {
            // Taken once, when the outcome is handled and not at the click, so the text and the
            // fill callback carry the same time.
            const QTime at = now_().time();
            shown->setText(describe(at, outcome.buf()));
            shown->setToolTip(received_text(outcome.buf()));
            shown->setCursorPosition(0);  // the time of reading first
            if (fill) fill(at, outcome.buf());
            desktop::present(window(), ardfunc::report(outcome), desktop::silence_told::in_one_box);
        });
}

void panel_screen::dump_history() {
    // Busy is tested first, so the log folder is not looked into while another exchange is
    // running.
    if (actions_.busy() || !desktop::ready_to_write_logs(window(), logs_)) return;
    starting_exchange();
    // The folder's path is copied into the exchange as it starts: choosing another log folder
    // later does not redirect this dump.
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
    // No is the default button, so pressing Enter by habit erases nothing.
    const auto answer = QMessageBox::question(this, "Erase master history",
                                              "Erase the master's history? Dump it first if you need it.",
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Closing the box does not count as Yes either, so nothing is sent.
    if (answer != QMessageBox::Yes) return;
    command("Erase master history", [](ardfunc::ser_com& port) { return ardfunc::clean_master_his(port); });
}

void panel_screen::erase_slave_history() {
    // Read once, so the question and the command speak of the same slave.
    const int slave = erase_slave_->currentIndex();
    if (slave < 0) {
        // Shows the refusal in the group's caption, where it stays until the menu's choice
        // changes, and moves the focus to the menu.
        refuse_choice(erase_slave_, history_refusals_, "Erase slave history: choose the slave");
        return;
    }
    // The menu's index goes to the command as it is; only the question uses shown_number() for the
    // number people read.
    const auto answer = QMessageBox::question(
        this, "Erase slave history",
        QString("Erase the history of Slave %1? Dump it first if you need it.").arg(ardfunc::protocol::shown_number(slave)),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    // The number is captured by value, so a later change in the menu does not affect a command
    // already handed over.
    command("Erase slave history", [slave](ardfunc::ser_com& port) { return ardfunc::clean_slave_his(port, slave); });
}

}  // namespace master_panel
