// SPDX-License-Identifier: GPL-3.0-or-later
// The connect screen and the opening of what it names.
#include "desktop/connect_screen.hpp"

#include <QCompleter>
#include <QGridLayout>
#include <QLabel>
#include <QSerialPortInfo>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "desktop/connection_menu.hpp"
#include "desktop/message_presenter.hpp"
#include "input/whole_number.hpp"
#include "serial/device_name.hpp"
#include "serial/open_failure.hpp"
#include "window_basics/settings.hpp"

namespace desktop {

namespace {

// The port entry's suggestions: each port's text is what completes the entry;
// the list shows it with the adapter's description beside it.
class suggestion_model final : public QAbstractListModel {
public:
    explicit suggestion_model(QObject* parent) : QAbstractListModel(parent) {}

    // Compares element by element, so the same ports in another order count as a change and reset
    // the model.
    void set(std::vector<listed_port> ports) {
        if (ports == ports_) return;  // an open list of suggestions stays as it is
        beginResetModel();
        ports_ = std::move(ports);
        endResetModel();
    }
    const std::vector<listed_port>& ports() const { return ports_; }

    int rowCount(const QModelIndex& parent) const override {
        // A flat list: rows exist only under the invalid root parent, never under a port.
        return parent.isValid() ? 0 : static_cast<int>(ports_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // A valid index has no negative row, so this one bound makes the cast and the array access
        // below sound.
        if (!index.isValid() || index.row() >= rowCount({})) return {};
        const listed_port& port = ports_[static_cast<std::size_t>(index.row())];
        switch (role) {
            // QCompleter matches and inserts the edit role by default, so choosing "3  USB Serial"
            // puts just "3" in the entry.
            case Qt::EditRole: return port.text;
            case Qt::DisplayRole: return port.description.isEmpty() ? port.text : port.text + "  " + port.description;
            case Qt::ToolTipRole: return port.description.isEmpty() ? QVariant{} : QVariant(port.description);
            default: return {};
        }
    }

private:
    std::vector<listed_port> ports_;
};

}  // namespace

// Builds its list from Qt's port information alone and touches no widget, so it can run on a
// thread other than the window's. Each location is turned into the form the port entry takes, the
// one typed_device() turns back into a device.
std::vector<listed_port> system_ports() {
    std::vector<listed_port> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        ports.push_back({QString::fromStdString(serial::port_entry_text(info.systemLocation().toStdString())),
                         info.description().trimmed()});
    }
    return ports;
}

connect_screen::connect_screen(const QString& port_text, const QString& speed_text, QWidget* parent,
                               enter_key enter, port_lister lister)
    : QWidget(parent),
      port_entry_(new QLineEdit(port_text, this)),
      speed_entry_(new QLineEdit(speed_text, this)),
      ok_(new QPushButton(ok_text, this)),
      lister_(std::move(lister)) {
    setObjectName("connect_screen");
    port_entry_->setObjectName("com_entry_port");
    speed_entry_->setObjectName("com_entry_speed");
    ok_->setObjectName("ok_button");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);  // the window holding it gives the margins
    grid->addWidget(new QLabel(port_label_text, this), 0, 0);
    grid->addWidget(port_entry_, 0, 1);
    grid->addWidget(new QLabel(speed_label_text, this), 1, 0);
    grid->addWidget(speed_entry_, 1, 1);
    grid->addWidget(ok_, 2, 0);
    // Return goes through click() rather than straight to a handler, so it takes the same path as
    // the mouse and does nothing while the button is disabled.
    if (enter == enter_key::presses_ok) {
        for (QLineEdit* entry : {port_entry_, speed_entry_}) {
            connect(entry, &QLineEdit::returnPressed, ok_, &QPushButton::click);
        }
    }
    // Last, because it hangs completers on both entries and plans the first listing, which uses
    // lister_.
    suggest_ports();
}

connect_screen::~connect_screen() {
    // A listing still running uses this object to post its result, and a QThread must not be
    // destroyed while it runs, so closing the screen waits for the lister to return. A result
    // already posted but not delivered is dropped by Qt together with its receiver.
    if (port_scan_ != nullptr) {
        port_scan_->wait();
        delete port_scan_;
    }
}

QStringList connect_screen::suggested_ports() const {
    QStringList texts;
    for (int row = 0; row < suggestions_->rowCount(); ++row) {
        texts << suggestions_->index(row, 0).data(Qt::EditRole).toString();
    }
    return texts;
}

void connect_screen::on_ok(std::function<void(const QString&, const QString&)> handler) {
    // The entries are read at the moment of the click, not when the handler is set. Each call adds
    // a connection: a second handler would run after the first, not replace it.
    QObject::connect(ok_, &QPushButton::clicked, this,
                     [this, handler = std::move(handler)] { handler(port_entry_->text(), speed_entry_->text()); });
}

// Offers the last used port at once, without waiting for a listing, then starts the repeated
// listing that refines the offer. The model belongs to the completer and the completer to the
// entry, so suggestions_ is valid only as long as the port entry keeps this completer.
void connect_screen::suggest_ports() {
    const std::optional<window_basics::typed_port> last = window_basics::last_port();
    if (last) last_port_text_ = last->port_text;
    auto* completer = new QCompleter(port_entry_);
    auto* model = new suggestion_model(completer);
    if (last) model->set({{last_port_text_, {}}});
    suggestions_ = model;
    completer->setModel(model);
    port_entry_->setCompleter(completer);
    if (last) speed_entry_->setCompleter(new QCompleter(QStringList{last->speed_text}, speed_entry_));
    // Listing the ports takes longer than showing the whole window: it runs
    // beside the window, first once the event loop runs so that it does not
    // compete with the window's own start, then now and again, so that an
    // adapter plugged in meanwhile is offered.
    QTimer::singleShot(0, this, [this] { list_ports(); });
    auto* again = new QTimer(this);
    connect(again, &QTimer::timeout, this, [this] { list_ports(); });
    again->start(port_list_interval);
}

// Runs the lister on a thread of its own and has the result delivered to ports_listed() on the
// window's thread. port_scan_ is set and cleared on the window's thread only, so it needs no lock
// to serve as the mark of a listing under way; a timer tick that finds it set is simply skipped.
void connect_screen::list_ports() {
    if (port_scan_ != nullptr) return;  // the last listing has not ended yet
    // The lister is copied into the thread's function, so the thread reads no member of the
    // screen; it uses the pointer only to address the queued call.
    port_scan_ = QThread::create([this, lister = lister_] {
        std::vector<listed_port> present = lister();
        QMetaObject::invokeMethod(
            this, [this, present = std::move(present)] { ports_listed(present); }, Qt::QueuedConnection);
    });
    port_scan_->start();
}

void connect_screen::ports_listed(const std::vector<listed_port>& present) {
    // The result is posted from inside the thread's function, so the thread may still be finishing
    // when this runs. It has to be waited for before it is deleted; clearing the pointer then lets
    // the next tick start a new listing.
    port_scan_->wait();
    delete port_scan_;
    port_scan_ = nullptr;
    const auto among = [](const std::vector<listed_port>& ports, const QString& text) {
        return std::any_of(ports.begin(), ports.end(), [&](const listed_port& p) { return p.text == text; });
    };
    // The first list is what was there before; what comes later was plugged in.
    if (listed_once_) {
        // Newest goes first. With a first list of 1, then 1 and 3, then 1, 3 and 5, appeared_ goes
        // from empty to 3 to 5, 3. This must run before present_ is replaced below, since it
        // compares the new list with the previous one.
        for (const listed_port& port : present) {
            if (!among(present_, port.text)) appeared_.insert(appeared_.begin(), port.text);
        }
    }
    listed_once_ = true;
    // A port that went away loses its place here. As it is gone from present_ too, plugging it in
    // again counts as new and puts it in front once more.
    std::erase_if(appeared_, [&](const QString& text) { return !among(present, text); });
    present_ = present;

    std::vector<listed_port> offered;
    // Adds a text once, at its first and so highest place. An empty text, as when no last port is
    // remembered, is skipped; a last port that is not present now is still offered, without a
    // description.
    const auto offer = [&](const QString& text) {
        if (text.isEmpty() || among(offered, text)) return;
        const auto found = std::find_if(present_.begin(), present_.end(), [&](const listed_port& p) { return p.text == text; });
        offered.push_back(found != present_.end() ? *found : listed_port{text, {}});
    };
    // The order of these three decides the order of the suggestions: plugged in since the first
    // list, then last used, then the rest as listed. With 1, 3 and 5 present, 5 and 3 having
    // appeared and 1 used last, the list is 5, 3, 1.
    for (const QString& text : appeared_) offer(text);
    offer(last_port_text_);
    for (const listed_port& port : present_) offer(port.text);
    // The cast holds because suggest_ports() is where suggestions_ is set, to a suggestion_model.
    // An unchanged offer leaves an open list alone.
    static_cast<suggestion_model*>(suggestions_)->set(std::move(offered));
}

// True only when the port is open. A speed that is not a number returns false without a box and
// before the port is touched; a failed opening returns false after telling why.
bool open_typed_port(port_runner& port, const QString& port_text, const QString& speed_text, QWidget* parent) {
    const input::whole_number rate = input::parse_whole_number(speed_text.toStdString());
    if (rate.status == input::whole_number::kind::not_a_number) return false;
    // Too large for any port: let the port say so, in the box.
    const long long speed =
        rate.status == input::whole_number::kind::number ? rate.value : std::numeric_limits<long long>::max();
    // Blocks until the worker thread has tried the opening. An empty reason means success.
    const std::string reason = port.open(typed_device(port_text), speed, remembered_line_options());
    if (!reason.empty()) {
        show_box(parent, ardfunc::box_kind::error, open_failed_title, open_failed_text, QString::fromStdString(reason));
        return false;
    }
    // Only after a successful opening, so a mistyped port never replaces the remembered one. The
    // texts are kept as typed, not as parsed.
    window_basics::remember_port({port_text, speed_text});
    return true;
}

// The entry holds what follows "COM": "3" asks for the device path of "COM3". The text is not
// checked here, so a wrong one shows up as a failed opening.
std::string typed_device(const QString& port_text) { return serial::device_path("COM" + port_text.toStdString()); }

QString connection_lost_detail(const std::string& device, const std::string& reason) {
    return QString::fromStdString(serial::connection_lost_detail(device, reason));
}

// Shares its title with a failed opening; the text and the detail tell the two apart.
void show_connection_lost(QWidget* parent, const std::string& device, const std::string& reason) {
    show_box(parent, ardfunc::box_kind::error, open_failed_title, connection_lost_text,
             connection_lost_detail(device, reason));
}

}  // namespace desktop
