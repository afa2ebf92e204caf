/*
 * Switches one window between a connect screen and the panel, each installed as the central
 * widget. A successful open_com stores the port, wraps it in a traced port that feeds the traffic
 * pane, and shows the panel, whose exchanges all pass through run. A serial error there ends in
 * connection_lost, which drops the port and returns to the connect screen. The traced port refers
 * to the stored port, so it is created after it and destroyed before it. Everything happens on the
 * window's thread: events are processed while the port waits, and busy_ turns away a second
 * exchange meanwhile.
 */
#include "main_window/master_panel_window.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <limits>

#include "input/whole_number.hpp"
#include "serial/device_name.hpp"
#include "viewer/viewer_window.hpp"
#include "window/busy_guard.hpp"
#include "window/slave_config_window.hpp"

namespace master_panel {

// The traffic pane is made once and belongs to the window, not to a screen, so it outlasts each
// connection and the tracing callback can hold a plain pointer to it.
master_panel_window::master_panel_window(std::chrono::milliseconds read_timeout, local_clock now, QWidget* parent)
    : QMainWindow(parent), boxes_(this), read_timeout_(read_timeout), now_(std::move(now)),
      traffic_(new traffic_pane(this)) {
    setWindowTitle("Master panel");
    addDockWidget(Qt::BottomDockWidgetArea, traffic_);
    traffic_->hide();
    QMenu* view = menuBar()->addMenu("&View");
    QAction* show_traffic = traffic_->toggleViewAction();
    show_traffic->setText("&Traffic");
    show_traffic->setObjectName("view_traffic");
    view->addAction(show_traffic);
    show_connect_screen();
}

master_panel_window::~master_panel_window() {
    // A borrowed connect screen puts back the message boxes it found when it
    // goes: it must go while ours still exist.
    // (It has no meta-object of its own, so findChildren cannot pick it out.)
    const QObjectList children = this->children();
    // Ordinary child deletion happens in the base class destructor, after boxes_ has gone, which
    // is too late for these screens. The loop also catches a replaced screen still waiting for
    // deleteLater. It walks a copy of the list because each delete removes an entry from the
    // original.
    for (QObject* child : children) delete dynamic_cast<window::slave_config_window*>(child);
}

void master_panel_window::replace_screen(QWidget* next) {
    // The old screen may hold the button whose click runs this; it stays
    // our child until it goes.
    if (QWidget* old = takeCentralWidget()) {
        // Taking the central widget out hands its ownership to the caller, so without a new parent
        // it would leak if the event loop ended before the deferred delete ran.
        old->setParent(this);
        old->hide();
        old->deleteLater();
    }
    setCentralWidget(next);
}

void master_panel_window::show_connect_screen() {
    // replace_screen is about to schedule the old panel for deletion, so panel() must stop handing
    // it out now.
    panel_ = nullptr;
    // Temporary: slave-config's connect screen with its OK rewired, until the
    // shared connect screen widget is in place.
    auto* borrowed = new window::slave_config_window(read_timeout_, this);
    // It installs message boxes of its own; the library reports through ours.
    ardfunc::install_message_boxes(&boxes_);
    // The entries and the button are looked up by object name only after this call, and are used
    // without a null check, so the names must match those in the borrowed window.
    borrowed->startwindow(last_port_text_, last_speed_text_);
    auto* port_entry = borrowed->findChild<QLineEdit*>("com_entry_port");
    auto* speed_entry = borrowed->findChild<QLineEdit*>("com_entry_speed");
    auto* ok = borrowed->findChild<QPushButton*>("ok_button");
    // Removes every handler of the OK click, so that open_com alone answers it.
    QObject::disconnect(ok, &QPushButton::clicked, nullptr, nullptr);
    connect(ok, &QPushButton::clicked, this,
            [this, port_entry, speed_entry] { open_com(port_entry->text(), speed_entry->text()); });
    replace_screen(borrowed);
    statusBar()->showMessage("Not connected");
    port_entry->setFocus();
}

void master_panel_window::open_com(const QString& port, const QString& speed) {
    // Stored before any check, so the connect screen comes back with the same texts after a lost
    // connection.
    last_port_text_ = port;
    last_speed_text_ = speed;
    const input::whole_number rate = input::parse_whole_number(speed.toStdString());
    if (rate.status == input::whole_number::kind::not_a_number) return;
    // A speed out of range is passed on as the largest long long, so the attempt still reaches
    // open_serial_port; only text that is no number is dropped silently.
    const long long baud =
        rate.status == input::whole_number::kind::number ? rate.value : std::numeric_limits<long long>::max();
    serial::open_outcome opened = serial::open_serial_port("COM" + port.toStdString(), baud, read_timeout_);
    if (!opened.port) {
        window::show_box(this, ardfunc::box_kind::error, "Error", "Can't open this COM port.",
                         QString::fromStdString(opened.reason));
        return;
    }
    port_ = std::move(opened.port);
    port_->set_while_waiting([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
    traced_ = std::make_unique<ardfunc::traced_port>(*port_,
                                                     [pane = traffic_](const std::string& line) { pane->add_line(line); });
    show_panel();
    statusBar()->showMessage(QString("Connected to %1 at %2 Bd")
                                 .arg(QString::fromStdString(serial::device_path("COM" + port.toStdString())))
                                 .arg(baud));
}

void master_panel_window::show_panel() {
    panel_ = new panel_screen([this](exchange action, std::function<void()> then) { run(action, then); }, now_,
                              [this](const QString& log) { history_viewer::show_history_viewer(log, this); });
    auto* scroll = new QScrollArea;
    // The scroll area takes ownership of the panel, so both go when the screen is replaced.
    scroll->setWidget(panel_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    replace_screen(scroll);
    // Room for the whole panel where the screen has it; the scroll bars only
    // on small screens.
    const QSize chrome(40, menuBar()->sizeHint().height() + statusBar()->sizeHint().height() + 20);
    // Grows the window but never shrinks it for the panel, then caps it at the screen. A 900x600
    // window whose panel needs 1000x900 becomes 1000x728 where 1366x728 is available.
    QSize wanted = size().expandedTo(panel_->sizeHint() + chrome);
    if (const QScreen* s = screen()) wanted = wanted.boundedTo(s->availableSize());
    resize(wanted);
}

void master_panel_window::run(const exchange& action, const std::function<void()>& then) {
    // A refused request is dropped, not queued, and its follow-up does not run.
    if (busy_ || !traced_) return;
    busy_ = true;
    std::string lost;
    {
        window::busy_guard guard(this);
        try {
            action(*traced_);
        } catch (const ardfunc::serial_error& e) {
            // Only the text is kept here: connection_lost destroys the traced port, which is still
            // needed for the flush below.
            lost = e.what();
        }
        traced_->flush();
        boxes_.close_progress();
    }
    busy_ = false;
    if (!lost.empty()) {
        connection_lost(lost);
        return;
    }
    // Runs with busy_ cleared and the guard gone, so the follow-up may start another exchange
    // itself.
    if (then) then();
}

void master_panel_window::connection_lost(const std::string& reason) {
    // The traced port holds a reference to *port_, so it has to go first.
    traced_.reset();
    port_->close();
    port_.reset();
    show_connect_screen();
    window::show_box(this, ardfunc::box_kind::error, "Error", "The connection to the COM port was lost.",
                     QString::fromStdString(reason));
}

}  // namespace master_panel
