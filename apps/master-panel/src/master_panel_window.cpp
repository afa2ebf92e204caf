// SPDX-License-Identifier: GPL-3.0-or-later
// The master panel's window: the connect screen or the panel, the Traffic pane, and a port that went away.
#include "master_panel/master_panel_window.hpp"

#include <QCloseEvent>
#include <QDockWidget>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "desktop/connect_screen.hpp"
#include "desktop/connection_menu.hpp"
#include "desktop/message_presenter.hpp"
#include "input/whole_number.hpp"
#include "master_panel/path_label.hpp"
#include "serial/device_name.hpp"
#include "viewer/viewer_window.hpp"
#include "window_basics/about.hpp"
#include "window_basics/settings.hpp"

namespace master_panel {

master_panel_window::master_panel_window(std::chrono::milliseconds read_timeout, local_clock now,
                                         const std::filesystem::path& start_folder, QWidget* parent)
    : QMainWindow(parent), now_(std::move(now)), log_folder_(window_basics::this_program_rule(start_folder)),
      traffic_(new traffic_pane(this)), watch_status_(new QLabel), connection_(new QLabel), read_timeout_(read_timeout),
      port_(read_timeout), actions_(this, port_) {
    setWindowTitle("Master panel");
    watch_status_->setObjectName("watch_status");
    connection_->setObjectName("connection_status");
    statusBar()->addWidget(watch_status_, 1);
    statusBar()->addPermanentWidget(connection_);
    addDockWidget(Qt::BottomDockWidgetArea, traffic_);
    traffic_->hide();
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction(log_folder_.choose_action(this));
    file->addSeparator();
    QAction* disconnect = file->addAction("&Disconnect", this, [this] { end_connection(); });
    disconnect->setObjectName("disconnect");
    disconnect->setToolTip("Closes the port and shows the connect screen again");
    connect(file, &QMenu::aboutToShow, this, [this, disconnect] { disconnect->setEnabled(connected() && !busy()); });
    QAction* quit = file->addAction("&Quit", this, [this] { close(); });
    quit->setObjectName("quit");
    quit->setShortcut(QKeySequence::Quit);
    QMenu* view = menuBar()->addMenu("&View");
    QAction* show_traffic = traffic_->toggleViewAction();
    show_traffic->setText("&Traffic");
    show_traffic->setObjectName("view_traffic");
    view->addAction(show_traffic);
    watch_ = new watch_pane(
        actions_, [pane = traffic_](const std::string& line) { pane->add_line(line); },
        [this](const QString& news) { watch_status_->setText(news); }, now_, this);
    // Below the panel, a tab beside Traffic: the pods' grid keeps its width.
    addDockWidget(Qt::BottomDockWidgetArea, watch_);
    tabifyDockWidget(traffic_, watch_);
    watch_->hide();
    QAction* show_watch = watch_->toggleViewAction();
    show_watch->setText("&Watch");
    show_watch->setObjectName("view_watch");
    show_watch->setEnabled(false);  // once connected
    view->addAction(show_watch);
    // Shown from the menu, a pane comes in front of the other's tab.
    for (QDockWidget* dock : {static_cast<QDockWidget*>(traffic_), static_cast<QDockWidget*>(watch_)}) {
        connect(dock->toggleViewAction(), &QAction::triggered, this, [this, dock](bool on) {
            if (on) show_dock(dock);
        });
    }
    menuBar()->addMenu(desktop::connection_menu(this));
    menuBar()->addMenu("&Help")->addAction(window_basics::about_action(this, [this] {
        return window_basics::about_facts{windowTitle(), window_basics::logs_written_into(log_folder_.path()),
                                          "Master panel"};
    }));
    // Where the next dump goes, always in sight.
    // A long path gives way in its middle; the folder's own name stays.
    auto* logs_label = new path_label(this);
    logs_label->setObjectName("log_folder_label");
    const auto name_log_folder = [this, logs_label] {
        logs_label->set_path("Logs: ", log_folder_.shown());
        logs_label->setToolTip("Dumped history logs are written into " + log_folder_.shown() +
                               ". File → Log folder… changes it.");
    };
    name_log_folder();
    log_folder_.on_change(name_log_folder);
    statusBar()->addPermanentWidget(logs_label);
    if (const auto last = window_basics::last_port()) {
        last_port_text_ = last->port_text;
        last_speed_text_ = last->speed_text;
    }
    window_basics::remember_size(this, "master_panel/size");
    actions_.on_connection_lost([this](const std::string& reason) { connection_lost(reason); });
    show_connect_screen();
}

master_panel_window::~master_panel_window() = default;

void master_panel_window::replace_screen(QWidget* next) {
    // The old screen may hold the button whose click runs this. The panel is
    // kept, with all that was typed into it, for the next connection.
    if (QWidget* old = takeCentralWidget()) {
        old->hide();
        if (old == panel_page_) old->setParent(this);
        else old->deleteLater();
    }
    setCentralWidget(next);
    next->show();
}

void master_panel_window::show_connect_screen() {
    auto* screen = new desktop::connect_screen(last_port_text_, last_speed_text_, nullptr, desktop::enter_key::presses_ok);
    screen->on_ok([this](const QString& port, const QString& speed) { open_com(port, speed); });
    // At its natural size in the middle, however large the panel left the window.
    auto* page = new QWidget;
    auto* centre = new QGridLayout(page);
    centre->addWidget(screen, 0, 0, Qt::AlignCenter);
    replace_screen(page);
    connection_->setText("Not connected");
    screen->port_entry()->setFocus();
}

void master_panel_window::open_com(const QString& port, const QString& speed) {
    last_port_text_ = port;
    last_speed_text_ = speed;
    if (!desktop::open_typed_port(port_, port, speed, this)) return;
    const QString name = QString::fromStdString(serial::port_display_name(desktop::typed_device(port)));
    const long long baud = input::parse_whole_number(speed.toStdString()).value;
    watch_->set_line(name, baud, read_timeout_);
    watch_->toggleViewAction()->setEnabled(true);
    show_panel();
    connection_->setText(QString("Connected to %1 at %2 Bd").arg(name).arg(baud));
}

void master_panel_window::show_panel() {
    if (panel_page_ == nullptr) {
        panel_ = new panel_screen(
            actions_, [pane = traffic_](const std::string& line) { pane->add_line(line); }, log_folder_, now_,
            [this](const QString& log) { viewer::show_history_viewer(log, this); });
        auto* scroll = new QScrollArea;
        scroll->setWidget(panel_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        panel_page_ = scroll;
    }
    replace_screen(panel_page_);
    // Room for the whole panel where the screen has it; the scroll bars only
    // on small screens. The window's frame (its title bar, its borders) fits
    // too: one not framed yet counts a title bar's height.
    const QSize chrome(40, menuBar()->sizeHint().height() + statusBar()->sizeHint().height() + 20);
    QSize wanted = size().expandedTo(panel_->sizeHint() + chrome);
    if (const QScreen* s = screen()) {
        QSize frame = frameGeometry().size() - geometry().size();
        if (frame.isEmpty()) frame = QSize(16, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 16);
        const QRect room = s->availableGeometry();
        wanted = wanted.boundedTo(room.size() - frame);
        resize(wanted);
        // Moved in where it would stand out of the screen.
        QRect framed = frameGeometry();
        framed.moveRight(std::min(framed.right(), room.right()));
        framed.moveBottom(std::min(framed.bottom(), room.bottom()));
        framed.moveLeft(std::max(framed.left(), room.left()));
        framed.moveTop(std::max(framed.top(), room.top()));
        if (framed.topLeft() != frameGeometry().topLeft()) move(framed.topLeft());
    } else {
        resize(wanted);
    }
}

void master_panel_window::show_dock(QDockWidget* dock) {
    dock->raise();
    if (std::find(docks_sized_.begin(), docks_sized_.end(), dock) != docks_sized_.end()) return;
    docks_sized_.push_back(dock);
    // The panel keeps most of the window: the pane starts at two fifths of it.
    resizeDocks({dock}, {height() * 2 / 5}, Qt::Vertical);
}

void master_panel_window::end_watch() {
    // Its charts stay for the next connection.
    watch_->stop();
    watch_->hide();
    watch_->toggleViewAction()->setEnabled(false);
}

void master_panel_window::end_connection() {
    if (!connected() || busy()) return;
    end_watch();
    // A round on the line ends at its next byte; the port closes after it.
    port_.cancel();
    port_.close();
    show_connect_screen();
}

void master_panel_window::connection_lost(const std::string& reason) {
    end_watch();
    port_.close();
    traffic_->add_port_lost(reason);
    show_connect_screen();
    desktop::show_connection_lost(this, desktop::typed_device(last_port_text_), reason);
}

void master_panel_window::closeEvent(QCloseEvent* event) {
    if (actions_.busy()) actions_.abandon();
    event->accept();
}

}  // namespace master_panel
