// SPDX-License-Identifier: GPL-3.0-or-later
// The Watch pane: rounds of sensor queries between the user's actions, their
// readings on the history's charts and in an optional CSV.
#include "master_panel/watch_pane.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string_view>

#include "ardfunc/protocol.hpp"
#include "ardfunc/whole_file.hpp"
#include "desktop/message_presenter.hpp"
#include "file_names/file_names.hpp"
#include "window_basics/settings.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace master_panel {

namespace {

// Kept as text because it is the line edit's first content; start() parses whatever stands there
// then.
constexpr auto default_interval = "10";
// Compared in record() after a round's rows are written, so a sync comes with a round and has no
// timer of its own.
constexpr std::chrono::minutes sync_every{1};
// The charts span the readings, at least this much: rounds come seconds apart.
constexpr std::chrono::seconds shortest_span{10};

const char* const start_hint =
    "Tick the slaves and pods to watch above, set how often, and press Start watching: "
    "each round's readings are drawn here as they come.";
const char* const waiting_hint = "Waiting for the first readings: they are drawn here when a round brings them.";

// Why the file could not be synced; empty when it was.
QString sync_to_disk(QFile& file) {
#ifdef _WIN32
    if (::_commit(file.handle()) == 0) return {};
#else
    if (::fsync(file.handle()) == 0) return {};
#endif
    // errno is read straight after the failed call, before another call can overwrite it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes what it can; the bytes written. A write cut short (by a disk that
// just filled) gives no reason; writing the rest then fails with the
// system's, which errorString() tells.
std::size_t write_all(QFile& file, std::string_view text) {
    // The count is the result: the caller compares it with text.size() to learn of a short write,
    // and uses it to find the last whole row.
    std::size_t written = 0;
    while (written < text.size()) {
        const qint64 n = file.write(text.data() + written, static_cast<qint64>(text.size() - written));
        // Zero ends the loop as an error does; going on after a write that took nothing could loop
        // for ever.
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    return written;
}

QString rounds_text(int rounds) { return QString("%1 round%2").arg(rounds).arg(rounds == 1 ? "" : "s"); }

}  // namespace

// The time is written with a hyphen because Windows allows no colon in a file name. It stops at
// the minute, so two watches started within one minute are offered the same name.
QString default_recording_name(const QDateTime& at) { return "watch " + at.toString("dd-MM-yyyy HH-mm") + ".csv"; }

watch_pane::watch_pane(desktop::action_runner& actions, ardfunc::traced_port::sink trace,
                       std::function<void(const QString&)> status, local_clock now, QWidget* parent)
    : QDockWidget("Watch", parent), actions_(actions), trace_(std::move(trace)), status_(std::move(status)),
      now_(std::move(now)), timer_(new QTimer(this)) {
    setObjectName("watch_pane");
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    // The slaves and the pods on one line, to leave the charts the pane's height.
    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel("Slaves:"));
    // Box i stands for unit i as the code counts from 0; its label comes from shown_number() and
    // its object name ends in i + 1. chosen_units() relies on this order.
    for (int i = 0; i < ardfunc::watched_slave_limit; ++i) {
        slaves_[static_cast<std::size_t>(i)] = new QCheckBox(QString::number(ardfunc::protocol::shown_number(i)));
        slaves_[static_cast<std::size_t>(i)]->setObjectName(QString("watch_slave%1").arg(i + 1));
        choices->addWidget(slaves_[static_cast<std::size_t>(i)]);
    }
    choices->addSpacing(16);
    choices->addWidget(new QLabel("Pods:"));
    for (int i = 0; i < ardfunc::watched_pod_limit; ++i) {
        pods_[static_cast<std::size_t>(i)] = new QCheckBox(QString::number(ardfunc::protocol::shown_number(i)));
        pods_[static_cast<std::size_t>(i)]->setObjectName(QString("watch_pod%1").arg(i + 1));
        choices->addWidget(pods_[static_cast<std::size_t>(i)]);
    }
    // Ticked before the toggled signals are connected below: update_shortest() writes to
    // shortest_, which does not exist yet at this point.
    slaves_[0]->setChecked(true);
    pods_[0]->setChecked(true);
    choices->addStretch(1);
    column->addLayout(choices);

    auto* controls = new QHBoxLayout;
    auto* every = new QLabel("&Every");
    controls->addWidget(every);
    interval_ = new QLineEdit(default_interval);
    interval_->setObjectName("watch_interval");
    interval_->setMaximumWidth(70);
    every->setBuddy(interval_);
    controls->addWidget(interval_);
    shortest_ = new QLabel;
    shortest_->setObjectName("watch_shortest");
    controls->addWidget(shortest_);
    record_ = new QCheckBox("Record to CSV");
    record_->setObjectName("watch_record");
    controls->addWidget(record_);
    controls->addStretch(1);
    start_ = new QPushButton("Start watching");
    start_->setObjectName("watch_start");
    controls->addWidget(start_);
    column->addLayout(controls);
    refusals_ = new refusal_caption;
    refusals_->setObjectName("watch_refusal");
    column->addWidget(refusals_);

    auto* air_view = new charts::chart_view;
    auto* soil_view = new charts::chart_view;
    air_view->setObjectName("watch_air_chart");
    soil_view->setObjectName("watch_soil_chart");
    air_view->setMinimumHeight(90);
    soil_view->setMinimumHeight(90);
    legend_ = new charts::series_list;
    legend_->setObjectName("watch_series_list");
    legend_->setMaximumWidth(230);
    legend_->setUniformItemSizes(true);
    auto* charts_beside_legend = new QHBoxLayout;
    auto* chart_column = new QVBoxLayout;
    chart_column->addWidget(air_view, 1);
    chart_column->addWidget(soil_view, 1);
    charts_beside_legend->addWidget(legend_);
    charts_beside_legend->addLayout(chart_column, 1);
    column->addLayout(charts_beside_legend, 1);
    charts_ = std::make_unique<viewer::history_charts>(air_view, soil_view);
    // The charts' time axis is in milliseconds since the epoch, as take_round() computes x, so the
    // 10 s are passed as 10000.
    charts_->set().set_shortest_time_span(static_cast<double>(std::chrono::milliseconds(shortest_span).count()));
    // Before the first readings the charts say how to start a watch.
    charts_->set().set_empty_text(start_hint);
    setWidget(body);

    for (QCheckBox* box : slaves_) connect(box, &QCheckBox::toggled, this, [this] { update_shortest(); });
    for (QCheckBox* box : pods_) connect(box, &QCheckBox::toggled, this, [this] { update_shortest(); });
    // textEdited comes from the user's typing alone; a setText() from code leaves the red border
    // and the refusal standing.
    connect(interval_, &QLineEdit::textEdited, this, [this] {
        interval_->setStyleSheet({});
        refusals_->forget(interval_);
    });
    connect(start_, &QPushButton::clicked, this, [this] {
        if (watching()) stop();
        else start();
    });
    // on_schedule() sets the timer anew after each wake-up, as the time left to the next round
    // differs from one to the next.
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, [this] { on_schedule(); });
    // Fills the label for the first time, now that the boxes it reads and the label it writes
    // exist.
    update_shortest();
}

watch_pane::~watch_pane() = default;

// The speed and time-out decide the shortest interval that the label shows and start() enforces. A
// watch already running keeps the interval it was started with, and its CSV the port name it was
// opened with.
void watch_pane::set_line(const QString& port_name, long long speed, std::chrono::milliseconds read_timeout) {
    port_name_ = port_name;
    speed_ = speed;
    read_timeout_ = read_timeout;
    update_shortest();
}

// Gives the ticked units with numbers counted from 0; empty when nothing is ticked, which start()
// refuses.
std::vector<ardfunc::watched_unit> watch_pane::chosen_units() const {
    std::vector<int> slaves, pods;
    for (int i = 0; i < ardfunc::watched_slave_limit; ++i) {
        if (slaves_[static_cast<std::size_t>(i)]->isChecked()) slaves.push_back(i);
    }
    for (int i = 0; i < ardfunc::watched_pod_limit; ++i) {
        if (pods_[static_cast<std::size_t>(i)]->isChecked()) pods.push_back(i);
    }
    return ardfunc::watched_units(slaves, pods);
}

void watch_pane::update_shortest() {
    const auto units = chosen_units();
    // The refusal for having no unit ticked is filed under the first slave's box on behalf of them
    // all, so ticking any box takes it back.
    if (!units.empty()) refusals_->forget(slaves_[0]);
    // At 9600 Bd and a 150 ms time-out, slave 1 with pod 1 shows 0.4 s; pod 2 added needs 0.503 s
    // and shows 0.6 s.
    shortest_->setText(QString("s (at least %1 s)")
                           .arg(QString::fromStdString(ardfunc::interval_seconds_text(
                               ardfunc::shortest_watch_interval(units, speed_, read_timeout_)))));
}

// Checks the units, then the interval, then opens the recording; each can return false, with no
// watch begun and the controls still enabled. It does not look whether a watch is running: the
// button calls it only when none is.
bool watch_pane::start() {
    // What a start refused before, it judges anew.
    refusals_->forget(slaves_[0]);
    refusals_->forget(interval_);
    const auto units = chosen_units();
    if (units.empty()) {
        const QString why = "Slaves and pods: tick at least one to watch";
        refusals_->say(slaves_[0], why);
        tell_status_bar(this, why);
        slaves_[0]->setFocus();
        return false;
    }
    const auto interval = ardfunc::parse_interval_seconds(interval_->text().trimmed().toStdString());
    const auto shortest = ardfunc::shortest_watch_interval(units, speed_, read_timeout_);
    // Text that is no number gives an empty interval, which must be tested before it is
    // dereferenced. With 0.4 s as the shortest, both "soon" and "0.3" are refused here.
    if (!interval || *interval < shortest) {
        const QString why = QString("Interval: enter at least %1 s; the line needs that long to ask these units")
                                .arg(QString::fromStdString(ardfunc::interval_seconds_text(shortest)));
        interval_->setToolTip(why);
        interval_->setStyleSheet("QLineEdit { border: 1px solid #c0392b; }");
        refusals_->say(interval_, why);
        tell_status_bar(this, why);
        interval_->setFocus();
        return false;
    }
    interval_->setToolTip({});
    interval_->setStyleSheet({});
    refusals_->forget(interval_);
    tell_status_bar(this, {});
    // An empty recorded_to_ is what makes show_status() say "not recorded"; open_recording() fills
    // it only once the file is open.
    recorded_to_.clear();
    if (record_->isChecked()) {
        // A path set beforehand skips the dialog; an empty answer from the dialog gives up the
        // start.
        QString path = record_path_;
        if (path.isEmpty()) {
            path = window_basics::ask_save_path(this, "Record to CSV", default_recording_name(now_()), "CSV files (*.csv)");
            if (path.isEmpty()) return false;
        }
        if (!open_recording(path)) return false;
    }
    // A round still under way from an earlier watch carries the old number, and poll()'s end
    // handler drops it by that.
    ++watch_id_;
    units_ = units;
    rounds_ = 0;
    bad_replies_ = 0;
    kept_.clear();
    // The units and the interval are fixed from here to stop(), so their controls are locked
    // rather than left to show a choice that is not in use.
    for (QCheckBox* box : slaves_) box->setEnabled(false);
    for (QCheckBox* box : pods_) box->setEnabled(false);
    interval_->setEnabled(false);
    record_->setEnabled(false);
    start_->setText("Stop watching");
    // The schedule must exist before the calls below: the charts and the status ask watching(),
    // and on_schedule() returns at once without it.
    schedule_.emplace(*interval, ardfunc::round_schedule::clock::now());
    show_on_charts();
    show_status();
    // Called directly so that the first round starts now, not one interval later; it also sets the
    // timer for the second.
    on_schedule();
    return true;
}

// Runs at the start of a watch and at each time-out: starts a round if one is due, then sets the
// timer for the next. Once stop() has reset the schedule, it does neither.
void watch_pane::on_schedule() {
    using clock = ardfunc::round_schedule::clock;
    if (!schedule_) return;
    // If the timer woke early the wait is not yet zero: no round starts and the timer is set again
    // for the remainder.
    if (const clock::time_point now = clock::now(); schedule_->wait(now) == clock::duration::zero()) {
        // Rounds missed while held up are skipped, as rounds are while the user's action runs.
        schedule_->start_round(now);
        poll();
    }
    // Rounded up, since the timer counts whole milliseconds: 409.3 ms left becomes 410, where 409
    // would wake before the round is due. The clock is read again because poll() took some time.
    timer_->start(std::chrono::ceil<std::chrono::milliseconds>(schedule_->wait(clock::now())));
}

// Makes the header in memory, writes it as a whole file, then opens that file again to append
// rows. On failure csv_ is reset, so no writer is left without a file.
bool watch_pane::open_recording(const QString& path) {
    csv_text_.str({});
    csv_ = std::make_unique<ardfunc::history_csv_writer>(csv_text_);
    // The rows' file column names the port the readings came from.
    csv_->start_log(file_names::to_path(port_name_));
    // The writer's text is complete in csv_text_ only after hand_over(), so this comes before each
    // reading of the buffer, here and in take_round().
    csv_->hand_over();
    const std::string header = csv_text_.str();
    csv_text_.str({});
    // The header is written as the viewer's exports are: a link or a
    // read-only file of that name is replaced, not written through.
    if (const auto why_not = ardfunc::write_whole_file(file_names::to_path(path), header)) {
        csv_.reset();
        desktop::show_box(this, ardfunc::box_kind::error, "Error", "Could not record to the CSV.",
                          QString::fromStdString(*why_not));
        return false;
    }
    recording_.setFileName(path);
    // Unbuffered: each round's rows go to the system as they are written.
    if (!recording_.open(QIODevice::Append | QIODevice::Unbuffered)) {
        csv_.reset();
        desktop::show_box(this, ardfunc::box_kind::error, "Error", "Could not record to the CSV.",
                          path + ": " + recording_.errorString());
        return false;
    }
    // The size up to the end of the last batch written whole, now just the header; record() cuts
    // the file back relative to it.
    recorded_size_ = recording_.size();
    recorded_to_ = path;
    recording_failed_ = false;
    last_sync_ = now_();
    return true;
}

// Does nothing when no watch runs. A round under way is not cancelled: its end still arrives, and
// poll()'s handler drops it.
void watch_pane::stop() {
    if (!watching()) return;
    timer_->stop();
    schedule_.reset();
    if (recording_.isOpen()) {
        // Syncs the rows written since the last sync. If that fails, stop_recording() has already
        // closed the file, and closing it again has no effect.
        if (const QString why = sync_to_disk(recording_); !why.isEmpty()) stop_recording(why);
        recording_.close();
    }
    csv_.reset();
    for (QCheckBox* box : slaves_) box->setEnabled(true);
    for (QCheckBox* box : pods_) box->setEnabled(true);
    interval_->setEnabled(true);
    record_->setEnabled(true);
    start_->setText("Start watching");
    // Comes last, since the text depends on the schedule being gone; recorded_to_ is kept so that
    // it can still name the file.
    show_status();
}

void watch_pane::poll() {
    // While the user's action runs, this round is left out; the next comes at its time.
    const int watch = watch_id_;
    // The first function does the exchange on the port and works on its own copies of the units
    // and the trace, not on the pane's members; the second brings the result back to the pane.
    const bool started = actions_.run_in_background<std::vector<ardfunc::sensor_reading>>(
        [units = units_, trace = trace_](ardfunc::ser_com& port) {
            ardfunc::traced_port line(port, trace);
            std::vector<ardfunc::sensor_reading> readings;
            for (const ardfunc::watched_unit& u : units) readings.push_back(ardfunc::read_sensors(line, u));
            return readings;
        },
        [this, watch](const desktop::ended<std::vector<ardfunc::sensor_reading>>& end) {
            // Cleared before the check below, so that a round that is dropped still counts as
            // ended.
            round_running_ = false;
            // A round of a watch stopped since, or of one before this one, is no round of this watch.
            if (watch != watch_id_ || !watching()) return;
            // Of the ways a round can end without readings, only a lost connection stops the
            // watch; after another the next round comes as scheduled.
            if (const auto* readings = std::get_if<std::vector<ardfunc::sensor_reading>>(&end)) {
                take_round(*readings);
            } else if (std::holds_alternative<desktop::connection_lost>(std::get<desktop::stopped>(end))) {
                stop();
            }
        });
    if (started) round_running_ = true;
}

// Counts the round even if no unit answered, then passes it to the charts and the CSV under the
// same number.
void watch_pane::take_round(const std::vector<ardfunc::sensor_reading>& readings) {
    ++rounds_;
    // Read once, so that all units of a round share one place on the time axis and one time in the
    // CSV: x in milliseconds, when cut to whole seconds.
    const QDateTime now = now_();
    const auto x = static_cast<double>(now.toMSecsSinceEpoch());
    const auto when = static_cast<std::time_t>(now.toSecsSinceEpoch());
    std::vector<ardfunc::history_entry> read;
    std::vector<viewer::unit_ref> missing;
    for (const ardfunc::sensor_reading& r : readings) {
        // A bad reply is a gap in that unit's lines, and a count.
        if (!r.entry) {
            ++bad_replies_;
            const auto kind = r.unit.event == ardfunc::history_event::slave_sensors ? viewer::unit_ref::slave : viewer::unit_ref::pod;
            missing.push_back({kind, r.unit.number});
            continue;
        }
        read.push_back(ardfunc::stamped_reading(*r.entry, rounds_, when));
        // csv_ is null when nothing is recorded, and also after a recording failed during this
        // watch.
        if (csv_) ardfunc::write_reading_row(*csv_, *r.entry, rounds_, when);
    }
    // Called even when nothing was read, to note the gaps and drop old readings. kept_ remembers
    // only what the latest call dropped, so show_on_charts() has to follow before the next round
    // is added.
    kept_.add_round(x, read, missing);
    if (recording_.isOpen()) {
        // The round's rows leave the buffer in one piece and the buffer is emptied, or the next
        // round would write them again. With only bad replies the text is empty, which record()
        // does not take for a failure.
        csv_->hand_over();
        const std::string text = csv_text_.str();
        csv_text_.str({});
        record(text);
    }
    show_on_charts();
    show_status();
}

void watch_pane::record(const std::string& text) {
    const std::size_t written = write_all(recording_, text);
    if (written < text.size()) {
        // Taken before resize(), which can replace the file's error.
        const QString why = recording_.errorString();
        // The recording ends at its last complete row, not in the middle of one.
        const std::size_t row_end = std::string_view(text).substr(0, written).rfind("\r\n");
        // With four rows of 100 bytes and 250 written, the last line end found is at 198, so 200
        // bytes of the batch stay. With no whole row written, the file goes back to its size
        // before the batch.
        recording_.resize(recorded_size_ + static_cast<qint64>(row_end == std::string_view::npos ? 0 : row_end + 2));
        stop_recording(why);
        return;
    }
    recorded_size_ += static_cast<qint64>(text.size());
    const QDateTime now = now_();
    // Whole seconds are compared: 59 s after the last sync nothing happens, at 60 s the file is
    // synced.
    if (last_sync_.secsTo(now) >= std::chrono::seconds(sync_every).count()) {
        if (const QString why = sync_to_disk(recording_); !why.isEmpty()) {
            stop_recording(why);
            return;
        }
        last_sync_ = now;
    }
}

// Ends the recording alone: the schedule is untouched, and later rounds find csv_ null and the
// file closed, so they write nothing. recording_failed_ changes what the status says after the
// stop.
void watch_pane::stop_recording(const QString& why) {
    const QString path = recording_.fileName();
    recording_.close();
    csv_.reset();
    recording_failed_ = true;
    desktop::show_box(this, ardfunc::box_kind::error, "Error",
                      QString("Recording to %1 stopped: %2. What was recorded before is kept; watching goes on.")
                          .arg(path, why));
}

void watch_pane::show_on_charts() {
    // After a stop the readings stay on the charts, so this hint is for charts without any. The
    // legend is filled again only when slide() returns true.
    charts_->set().set_empty_text(watching() ? waiting_hint : start_hint);
    // The series take the round's readings and let go of those dropped, and
    // a view the user zoomed or panned stays where it is until a
    // double-click shows all again.
    if (charts_->slide(kept_.shown(), kept_.dropped())) legend_->fill(charts_->set());
}

void watch_pane::show_status() {
    // While watching this gives, say, "Watching: round 3, recording to" and the path; after a
    // stop, "Watch stopped after 1 round (not recorded)".
    QString text = watching() ? QString("Watching: round %1").arg(rounds_)
                              : QString("Watch stopped after %1").arg(rounds_text(rounds_));
    if (bad_replies_ > 0) text += QString(", %1 bad or missing replies").arg(bad_replies_);
    if (watching()) {
        if (recording_.isOpen()) text += QString(", recording to %1").arg(recording_.fileName());
    } else if (recorded_to_.isEmpty()) {
        text += " (not recorded)";
    } else if (recording_failed_) {
        text += QString("; %1 holds what was recorded before writing failed").arg(recorded_to_);
    } else {
        text += QString("; recorded in %1").arg(recorded_to_);
    }
    status_(text);
}

}  // namespace master_panel
