// SPDX-License-Identifier: GPL-3.0-or-later
// The Watch pane: rounds of sensor queries between the user's actions, their
// readings on the viewer's charts and in an optional CSV.
#include "master_panel/watch_pane.hpp"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <ctime>
#include <string_view>

#include "ardfunc/protocol.hpp"
#include "desktop/message_presenter.hpp"
#include "file_names/file_names.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace master_panel {

namespace {

constexpr auto default_interval = "10";
constexpr std::chrono::minutes sync_every{1};
// The charts span the readings, at least this much: rounds come seconds apart.
constexpr std::chrono::seconds shortest_span{10};

bool sync_to_disk(QFile& file) {
#ifdef _WIN32
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// A write cut short (by a disk that just filled) gives no reason; writing
// the rest then fails with the system's, which errorString() tells.
bool write_all(QFile& file, std::string_view text) {
    while (!text.empty()) {
        const qint64 written = file.write(text.data(), static_cast<qint64>(text.size()));
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

watch_pane::watch_pane(desktop::action_runner& actions, ardfunc::traced_port::sink trace,
                       std::function<void(const QString&)> status, local_clock now, QWidget* parent)
    : QDockWidget("Watch", parent), actions_(actions), trace_(std::move(trace)), status_(std::move(status)),
      now_(std::move(now)), timer_(new QTimer(this)) {
    setObjectName("watch_pane");
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    auto* choices = new QGridLayout;
    choices->addWidget(new QLabel("Slaves:"), 0, 0);
    choices->addWidget(new QLabel("Pods:"), 1, 0);
    for (int i = 0; i < ardfunc::watched_slave_limit; ++i) {
        slaves_[static_cast<std::size_t>(i)] = new QCheckBox(QString::number(ardfunc::protocol::shown_number(i)));
        slaves_[static_cast<std::size_t>(i)]->setObjectName(QString("watch_slave%1").arg(i + 1));
        choices->addWidget(slaves_[static_cast<std::size_t>(i)], 0, i + 1);
    }
    for (int i = 0; i < ardfunc::watched_pod_limit; ++i) {
        pods_[static_cast<std::size_t>(i)] = new QCheckBox(QString::number(ardfunc::protocol::shown_number(i)));
        pods_[static_cast<std::size_t>(i)]->setObjectName(QString("watch_pod%1").arg(i + 1));
        choices->addWidget(pods_[static_cast<std::size_t>(i)], 1, i + 1);
    }
    slaves_[0]->setChecked(true);
    pods_[0]->setChecked(true);
    choices->setColumnStretch(ardfunc::watched_slave_limit + 1, 1);
    column->addLayout(choices);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel("Every"));
    interval_ = new QLineEdit(default_interval);
    interval_->setObjectName("watch_interval");
    interval_->setMaximumWidth(70);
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

    auto* air_view = new viewer::chart_view;
    auto* soil_view = new viewer::chart_view;
    air_view->setObjectName("watch_air_chart");
    soil_view->setObjectName("watch_soil_chart");
    air_view->setMinimumHeight(180);
    soil_view->setMinimumHeight(180);
    legend_ = new viewer::series_list;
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
    charts_->set_shortest_time_span(static_cast<double>(std::chrono::milliseconds(shortest_span).count()));
    shown_.logs.push_back({"watch", {}, {}});
    shown_.dated = true;
    setWidget(body);

    for (QCheckBox* box : slaves_) connect(box, &QCheckBox::toggled, this, [this] { update_shortest(); });
    for (QCheckBox* box : pods_) connect(box, &QCheckBox::toggled, this, [this] { update_shortest(); });
    connect(start_, &QPushButton::clicked, this, [this] {
        if (watching()) stop();
        else start();
    });
    connect(timer_, &QTimer::timeout, this, [this] { poll(); });
    update_shortest();
}

watch_pane::~watch_pane() = default;

void watch_pane::set_line(long long speed, std::chrono::milliseconds read_timeout) {
    speed_ = speed;
    read_timeout_ = read_timeout;
    update_shortest();
}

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
    shortest_->setText(QString("s (at least %1 s)")
                           .arg(QString::fromStdString(ardfunc::interval_seconds_text(
                               ardfunc::shortest_watch_interval(units, speed_, read_timeout_)))));
}

bool watch_pane::start() {
    const auto units = chosen_units();
    if (units.empty()) {
        status_("Choose at least one slave or pod to watch.");
        return false;
    }
    const auto interval = ardfunc::parse_interval_seconds(interval_->text().trimmed().toStdString());
    const auto shortest = ardfunc::shortest_watch_interval(units, speed_, read_timeout_);
    if (!interval || *interval < shortest) {
        const QString why =
            QString("Enter an interval of at least %1 s: the line needs that long to ask these units.")
                .arg(QString::fromStdString(ardfunc::interval_seconds_text(shortest)));
        interval_->setToolTip(why);
        interval_->setStyleSheet("QLineEdit { border: 1px solid #c0392b; }");
        status_(why);
        interval_->setFocus();
        return false;
    }
    interval_->setToolTip({});
    interval_->setStyleSheet({});
    if (record_->isChecked()) {
        QString path = record_path_;
        if (path.isEmpty()) path = QFileDialog::getSaveFileName(this, "Record to CSV", "watch.csv", "CSV (*.csv)");
        if (path.isEmpty()) return false;
        recording_.setFileName(path);
        // Unbuffered: each round's rows go to the system as they are written.
        if (!recording_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            desktop::show_box(this, ardfunc::box_kind::error, "Error",
                              QString("Could not record to %1: %2.").arg(path, recording_.errorString()));
            return false;
        }
        csv_text_.str({});
        csv_ = std::make_unique<ardfunc::history_csv_writer>(csv_text_);
        csv_->start_log(file_names::to_path(path));
        last_sync_ = QDateTime::currentDateTime();
        record({});
    }
    units_ = units;
    rounds_ = 0;
    bad_replies_ = 0;
    for (QCheckBox* box : slaves_) box->setEnabled(false);
    for (QCheckBox* box : pods_) box->setEnabled(false);
    interval_->setEnabled(false);
    record_->setEnabled(false);
    start_->setText("Stop watching");
    timer_->start(static_cast<int>(interval->count()));
    poll();
    return true;
}

void watch_pane::stop() {
    timer_->stop();
    if (recording_.isOpen()) {
        record({});
        sync_to_disk(recording_);
        recording_.close();
    }
    csv_.reset();
    for (QCheckBox* box : slaves_) box->setEnabled(true);
    for (QCheckBox* box : pods_) box->setEnabled(true);
    interval_->setEnabled(true);
    record_->setEnabled(true);
    start_->setText("Start watching");
}

void watch_pane::poll() {
    // While the user's action runs, this round is left out; the next comes at its time.
    actions_.run_in_background<std::vector<ardfunc::sensor_reading>>(
        [units = units_, trace = trace_](ardfunc::ser_com& port) {
            ardfunc::traced_port line(port, trace);
            std::vector<ardfunc::sensor_reading> readings;
            for (const ardfunc::watched_unit& u : units) readings.push_back(ardfunc::read_sensors(line, u));
            return readings;
        },
        [this](const desktop::ended<std::vector<ardfunc::sensor_reading>>& end) {
            if (const auto* readings = std::get_if<std::vector<ardfunc::sensor_reading>>(&end)) {
                round_ended(*readings);
            } else if (std::holds_alternative<desktop::connection_lost>(std::get<desktop::stopped>(end))) {
                stop();
            }
        });
}

void watch_pane::round_ended(const std::vector<ardfunc::sensor_reading>& readings) {
    if (!watching()) return;
    ++rounds_;
    const QDateTime now = now_();
    auto& entries = shown_.logs.front().contents.entries;
    std::vector<ardfunc::history_entry> rows;
    std::vector<double> xs;
    for (const auto& r : shown_.records) xs.push_back(r.x);
    const auto x = static_cast<double>(now.toMSecsSinceEpoch());
    for (const ardfunc::sensor_reading& r : readings) {
        // A bad reply is a gap in that unit's lines, and a count.
        if (!r.entry) {
            ++bad_replies_;
            const auto kind = r.unit.event == ardfunc::history_event::slave_sensors ? viewer::unit_ref::slave : viewer::unit_ref::pod;
            shown_.missing.push_back({x, {kind, r.unit.number}});
            continue;
        }
        rows.push_back(ardfunc::stamped_reading(*r.entry, rounds_, static_cast<std::time_t>(now.toSecsSinceEpoch())));
        entries.push_back(rows.back());
        xs.push_back(x);
    }
    // The last hours only.
    const double oldest = x - static_cast<double>(std::chrono::milliseconds(watch_kept).count());
    std::size_t dropped = 0;
    while (dropped < xs.size() && xs[dropped] < oldest) ++dropped;
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(dropped));
    xs.erase(xs.begin(), xs.begin() + static_cast<std::ptrdiff_t>(dropped));
    std::erase_if(shown_.missing, [oldest](const viewer::missing_reading& m) { return m.x < oldest; });
    shown_.records.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) shown_.records.push_back({0, &entries[i], xs[i]});
    if (recording_.isOpen()) record(rows);
    redraw();
    show_status();
}

void watch_pane::record(const std::vector<ardfunc::history_entry>& rows) {
    for (const ardfunc::history_entry& e : rows) csv_->write_row(e);
    csv_->hand_over();
    const std::string text = csv_text_.str();
    csv_text_.str({});
    if (!write_all(recording_, text)) {
        stop_recording(recording_.errorString());
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    if (last_sync_.secsTo(now) >= std::chrono::seconds(sync_every).count()) {
        if (!sync_to_disk(recording_)) {
            stop_recording("it could not be saved to disk");
            return;
        }
        last_sync_ = now;
    }
}

void watch_pane::stop_recording(const QString& why) {
    const QString path = recording_.fileName();
    recording_.close();
    csv_.reset();
    desktop::show_box(this, ardfunc::box_kind::error, "Error",
                      QString("Recording to %1 stopped: %2. What was recorded before is kept; watching goes on.")
                          .arg(path, why));
}

void watch_pane::redraw() {
    std::vector<int> rows(shown_.records.size());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<int>(i);
    // The series take the new points in place, and a view the user zoomed or
    // panned stays where it is until a double-click shows all again.
    if (charts_->update(shown_, rows)) legend_->fill(*charts_);
}

void watch_pane::show_status() {
    QString text = QString("Watching: round %1").arg(rounds_);
    if (bad_replies_ > 0) text += QString(", %1 bad or missing replies").arg(bad_replies_);
    if (recording_.isOpen()) text += QString(", recording to %1").arg(recording_.fileName());
    status_(text);
}

}  // namespace master_panel
