// SPDX-License-Identifier: GPL-3.0-or-later
// The history viewer's window.
#include "viewer/viewer_window.hpp"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QBuffer>
#include <QCursor>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <numeric>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/whole_file.hpp"
#include "file_names/file_names.hpp"
#include "viewer/date_text.hpp"
#include "viewer/plain_text_delegate.hpp"
#include "window_basics/about.hpp"
#include "window_basics/settings.hpp"

namespace viewer {

using ardfunc::history_event;

namespace {

const QString recent_logs_key = "viewer/recent_logs";
const QString picture_size_key = "viewer/picture_size";

void remember_recent(QSettings& settings, const std::vector<std::filesystem::path>& sources) {
    const QStringList before = recent_logs();
    QStringList recent = before;
    for (const auto& source : sources) {
        // As the system writes paths: C:\Users\... on Windows.
        const QString absolute = QDir::toNativeSeparators(QFileInfo(file_names::to_qstring(source)).absoluteFilePath());
        recent.removeAll(absolute);
        recent.prepend(absolute);
    }
    recent = recent.mid(0, recent_log_count);
    if (recent != before) settings.setValue(recent_logs_key, recent);
}

}  // namespace

QStringList recent_logs() {
    const QVariant stored = QSettings().value(recent_logs_key);
    // A list, or a single name; anything else is no list of ours.
    const QStringList all = stored.typeId() == QMetaType::QString ? QStringList{stored.toString()} : stored.toStringList();
    QStringList recent;
    for (const QString& path : all) {
        if (recent.size() == recent_log_count) break;
        if (path.isEmpty() || path.size() > longest_recent_path || recent.contains(path)) continue;
        recent << path;
    }
    // What is out of bounds goes, so that it costs the next start nothing.
    if (all.size() != recent.size()) QSettings().setValue(recent_logs_key, recent);
    return recent;
}

QSize picture_size() {
    const QSize size = QSettings().value(picture_size_key).toSize();
    return size.isValid() ? size : default_picture_size;
}

viewer_window::viewer_window(QWidget* parent)
    : QMainWindow(parent),
      table_(new QTableView),
      event_filter_(new QComboBox),
      unit_filter_(new QComboBox),
      series_list_(new series_list),
      summary_(new QLabel),
      chart_pane_(new QWidget),
      offer_bar_(new QFrame),
      offer_text_(new QLabel),
      settings_(new QSettings(this)),
      progress_(this, [this](QProgressDialog& dialog) { paint_reading(dialog); }, [this] { cancel_reading(); }) {
    setWindowTitle("History viewer");
    setAcceptDrops(true);
    // Within the screen, where the window manager's frame fits too.
    const QSize room = screen()->availableSize() - QSize(20, 60);
    resize(QSize(1280, 900).boundedTo(room));
    window_basics::remember_size(this, "viewer/size");
    resize(size().boundedTo(room));

    auto* air_view = new chart_view;
    auto* soil_view = new chart_view;
    air_view->setObjectName("air chart");
    soil_view->setObjectName("soil chart");
    charts_ = std::make_unique<history_charts>(air_view, soil_view);
    charts_->on_hover = [this](int record) {
        if (record < 0) {
            QToolTip::hideText();
            return;
        }
        QToolTip::showText(QCursor::pos(), record_text(shown_, shown_.records[static_cast<std::size_t>(record)]));
    };
    charts_->on_click = [this](int record) { select_record(record); };
    // With nothing open, the charts say how to open logs, as the summary does.
    charts_->set_empty_text(summary_text(history_on_show{}));

    auto* chart_split = new QSplitter(Qt::Vertical);
    chart_split->addWidget(air_view);
    chart_split->addWidget(soil_view);
    auto* chart_layout = new QVBoxLayout(chart_pane_);
    chart_layout->setContentsMargins(0, 0, 0, 0);
    chart_layout->addWidget(chart_split);

    series_list_->setObjectName("series list");
    auto* top = new QSplitter(Qt::Horizontal);
    top->addWidget(series_list_);
    top->addWidget(chart_pane_);
    top->setStretchFactor(0, 0);
    top->setStretchFactor(1, 1);
    top->setSizes({240, 1040});

    event_filter_->setObjectName("event filter");
    event_filter_->addItem("All events", -1);
    for (history_event e : {history_event::slave_sensors, history_event::pod_sensors, history_event::watered,
                            history_event::watering_failed, history_event::lockout, history_event::unknown}) {
        event_filter_->addItem(event_text(e), int(e));
    }
    unit_filter_->setObjectName("unit filter");
    for (QComboBox* box : {event_filter_, unit_filter_}) {
        QObject::connect(box, &QComboBox::currentIndexChanged, this, [this] {
            if (!filling_) apply_filter();
        });
    }
    summary_->setObjectName("summary");
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    table_->setObjectName("records");
    table_->setModel(&model_);
    table_->setItemDelegate(new plain_text_delegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Widths from the font, not from the rows: measuring thousands of rows is slow.
    const QFontMetrics metrics = table_->fontMetrics();
    const char* const widest[] = {"histoy log 00-00-0000 00-00.txt", "00000", "00 MMM 0000 00:00",
                                  "watering failed", "slave 0"};
    for (int c = 0; c < 5; ++c) {
        const QString title = model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        table_->setColumnWidth(c, std::max(metrics.horizontalAdvance(widest[c]), metrics.horizontalAdvance(title)) + 24);
    }
    QObject::connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                     [this](const QModelIndex& current) {
                         charts_->highlight(current.isValid() ? model_.record_at(current.row()) : -1);
                     });

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel("Event:"));
    filters->addWidget(event_filter_);
    filters->addSpacing(12);
    filters->addWidget(new QLabel("Slave or pod:"));
    filters->addWidget(unit_filter_);
    filters->addStretch();
    auto* bottom = new QWidget;
    auto* bottom_layout = new QVBoxLayout(bottom);
    bottom_layout->setContentsMargins(6, 2, 6, 2);
    bottom_layout->addWidget(summary_);
    bottom_layout->addLayout(filters);
    bottom_layout->addWidget(table_);

    auto* main_split = new QSplitter(Qt::Vertical);
    main_split->addWidget(top);
    main_split->addWidget(bottom);
    main_split->setStretchFactor(0, 3);
    main_split->setStretchFactor(1, 2);
    main_split->setSizes({600, 300});

    // Files of a folder that read as logs without being named as dumps: offered, not forced.
    offer_bar_->setObjectName("offer bar");
    offer_bar_->setFrameShape(QFrame::StyledPanel);
    offer_bar_->setAutoFillBackground(true);
    offer_bar_->setBackgroundRole(QPalette::ToolTipBase);
    offer_text_->setWordWrap(true);
    offer_text_->setForegroundRole(QPalette::ToolTipText);
    auto* add = new QPushButton("Add");
    add->setObjectName("add offered");
    auto* dismiss = new QPushButton("Dismiss");
    QObject::connect(add, &QPushButton::clicked, this, [this] { add_offered(); });
    QObject::connect(dismiss, &QPushButton::clicked, this, [this] {
        offered_.clear();
        show_offer();
    });
    auto* offer_layout = new QHBoxLayout(offer_bar_);
    offer_layout->setContentsMargins(8, 4, 8, 4);
    offer_layout->addWidget(offer_text_, 1);
    offer_layout->addWidget(add);
    offer_layout->addWidget(dismiss);

    auto* central = new QWidget;
    auto* central_layout = new QVBoxLayout(central);
    central_layout->setContentsMargins(0, 0, 0, 0);
    central_layout->setSpacing(0);
    central_layout->addWidget(offer_bar_);
    central_layout->addWidget(main_split, 1);
    setCentralWidget(central);
    build_menus();
    show_logs(history_reading{}, {});
}

viewer_window::~viewer_window() = default;

void viewer_window::build_menus() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* open = file->addAction("&Open…", this, [this] { choose_logs(); });
    open->setShortcut(QKeySequence::Open);
    QAction* open_folder = file->addAction("Open &Folder…", this, [this] { choose_folder(); });
    open_folder->setShortcut(QKeySequence("Ctrl+Shift+O"));
    recent_menu_ = file->addMenu("Open &Recent");
    recent_menu_->setObjectName("open_recent");
    QObject::connect(recent_menu_, &QMenu::aboutToShow, this, [this] { fill_recent_menu(); });
    fill_recent_menu();
    QAction* csv = file->addAction("Export &CSV…", this, [this] { choose_csv(); });
    csv->setShortcut(QKeySequence("Ctrl+E"));
    QAction* png = file->addAction("Export chart as &PNG…", this, [this] { choose_png(); });
    png->setShortcut(QKeySequence("Ctrl+Shift+E"));
    file->addAction("Export chart as P&DF…", this, [this] { choose_pdf(); });
    file->addSeparator();
    QAction* quit = file->addAction("&Quit", this, [this] { close(); });
    quit->setShortcut(QKeySequence("Ctrl+Q"));
    menuBar()->addMenu("&Help")->addAction(window_basics::about_action(
        this, {"History viewer",
               "Logs are written by slave-config and master-panel, into the folder each was started from.",
               "History viewer"}));
}

void viewer_window::fill_recent_menu() {
    recent_menu_->clear();
    const QStringList recent = recent_logs();
    for (const QString& path : recent) {
        recent_menu_->addAction(path, this, [this, path] { open_logs(QStringList{path}); });
    }
    // A disabled submenu never opens, so it is filled whenever the list may change.
    recent_menu_->setEnabled(!recent.isEmpty());
}

void viewer_window::set_title() {
    const std::size_t logs = shown_.logs.size();
    QString what;
    if (logs == 1) what = log_name(shown_.logs.front());
    if (logs > 1) what = count_text(static_cast<long long>(logs), "log", "logs");
    setWindowTitle(what.isEmpty() ? QString("History viewer") : what + " — History viewer");
}

// Shared by the window and the thread that reads; the thread may outlive the
// window's wait, after a Cancel, and then ends unheard.
struct viewer_window::log_reading {
    reading_control control;
    std::mutex lock;
    QEventLoop* waiter = nullptr;  // while the window waits
    std::optional<history_reading> read;
    bool failed = false;  // it threw

    // Runs `f` on the window's thread while it still waits.
    template <typename F>
    void tell(F f) {
        std::lock_guard<std::mutex> hold(lock);
        if (waiter != nullptr) QMetaObject::invokeMethod(waiter, std::move(f), Qt::QueuedConnection);
    }
};

void viewer_window::open_logs(const QStringList& sources) {
    std::vector<std::filesystem::path> paths;
    for (const QString& source : sources) paths.push_back(file_names::to_path(source));
    open_logs(paths);
}

void viewer_window::open_logs(const std::vector<std::filesystem::path>& sources) {
    if (reading_) return;  // one reading at a time
    std::optional<history_reading> read = read_in_background(sources);
    try {
        if (read) show_logs(std::move(*read), sources);
    } catch (const std::bad_alloc&) {
        // Not even the smallest log fits: nothing half shown.
        let_go_of_records();
        shown_ = {};
        sources_.clear();
        offered_.clear();
        show_history();
        QMessageBox::warning(this, "History viewer", "These logs are too large for this computer's memory.");
    }
    if (std::exchange(close_when_read_, false)) close();
}

std::optional<history_reading> viewer_window::read_in_background(const std::vector<std::filesystem::path>& sources) {
    if (sources.empty()) return history_reading{};
    auto reading = std::make_shared<log_reading>();
    QEventLoop waiting;
    reading->waiter = &waiting;
    reading->control.progress = [this, reading = reading.get()](int done, int total) {
        // Run while the window waits, so `this` is there.
        reading->tell([this, done, total] {
            logs_read_ = done;
            logs_to_read_ = total;
            progress_.changed();
        });
    };
    std::thread([reading, sources, read = read_log_]() noexcept {
        // Nothing thrown here may end the program: read_history throws
        // nothing, and anything else (memory running out) ends this reading only.
        std::optional<history_reading> result;
        bool failed = false;
        try {
            result = read_history(sources, read, reading->control);
        } catch (...) {
            failed = true;
        }
        std::lock_guard<std::mutex> hold(reading->lock);
        reading->read = std::move(result);
        reading->failed = failed;
        try {
            if (reading->waiter != nullptr) QMetaObject::invokeMethod(reading->waiter, &QEventLoop::quit, Qt::QueuedConnection);
        } catch (...) {
            reading->control.cancelled = true;  // the window cannot be told: nothing more can be done
        }
    }).detach();

    // The window paints and can be closed meanwhile; its inputs are off.
    reading_ = reading;
    waiting_ = &waiting;
    logs_read_ = 0;
    logs_to_read_ = 0;
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    setCursor(Qt::WaitCursor);
    progress_.start("Opening history logs");
    waiting.exec();
    progress_.stop();
    unsetCursor();
    menuBar()->setEnabled(true);
    centralWidget()->setEnabled(true);
    waiting_ = nullptr;
    reading_.reset();
    std::lock_guard<std::mutex> hold(reading->lock);
    reading->waiter = nullptr;
    if (reading->control.cancelled) return std::nullopt;
    if (reading->failed) {
        history_reading failed;
        failed.failures.push_back("The logs are too large for this computer's memory.");
        return failed;
    }
    return std::move(reading->read);
}

void viewer_window::cancel_reading() {
    if (!reading_) return;
    reading_->control.cancelled = true;
    if (waiting_ != nullptr) waiting_->quit();
}

void viewer_window::paint_reading(QProgressDialog& dialog) const {
    dialog.setMaximum(std::max(logs_to_read_, 1));
    dialog.setValue(logs_read_);
    if (logs_to_read_ == 0) {
        dialog.setLabelText("Looking for history logs");
        return;
    }
    QString text = QString("Reading history log %1 of %2")
                       .arg(count_text(std::min(logs_read_ + 1, logs_to_read_)), count_text(logs_to_read_));
    // A long log moves the bar only when it is read: the records tell that it goes on.
    const long long records = reading_ ? reading_->control.records.load() : 0;
    if (records > 0) text += "\n" + count_text(records, "record", "records") + " read";
    dialog.setLabelText(text);
}

namespace {

// The first few named, the others counted: a box stays on the screen.
QString named_few(const std::vector<std::string>& texts) {
    constexpr std::size_t named = 10;
    QStringList lines;
    for (std::size_t i = 0; i < std::min(texts.size(), named); ++i) lines << QString::fromStdString(texts[i]);
    if (texts.size() > named) lines << "and " + count_text(static_cast<long long>(texts.size() - named), "more", "more");
    return lines.join('\n');
}

}  // namespace

void viewer_window::show_logs(history_reading read, const std::vector<std::filesystem::path>& sources) {
    std::vector<std::string> failures = std::move(read.failures);
    const auto tell_failures = [&] {
        if (failures.empty()) return;
        QMessageBox::warning(this, "History viewer", "These logs could not be read:\n" + named_few(failures));
    };
    // Nothing readable (an empty folder dropped by mistake): the logs on show stay.
    if (read.shown.logs.empty() && !failures.empty()) {
        tell_failures();
        return;
    }
    let_go_of_records();
    shown_ = std::move(read.shown);
    sources_ = sources;
    offered_ = std::move(read.offered);
    // Read, but too large to chart and table: the largest log goes, until the others fit.
    for (;;) {
        try {
            show_history();
            break;
        } catch (const std::bad_alloc&) {
            let_go_of_records();
            if (shown_.logs.empty()) throw;
            const int largest = largest_log(shown_);
            failures.push_back(too_large_text(shown_.logs[static_cast<std::size_t>(largest)].path));
            drop_log(shown_, largest);
        }
    }
    remember_recent(*settings_, read.opened);
    fill_recent_menu();
    tell_failures();
}

void viewer_window::let_go_of_records() {
    // The table and the charts point into the records.
    model_.show(nullptr, {});
    charts_->draw(history_on_show{}, {});
}

void viewer_window::show_history() {
    set_title();
    show_offer();
    summary_->setText(summary_text(shown_));
    fill_unit_filter();
    apply_filter();
}

void viewer_window::show_offer() {
    offer_bar_->setVisible(!offered_.empty());
    if (offered_.empty()) return;
    constexpr std::size_t named = 3;
    QStringList names;
    for (std::size_t i = 0; i < std::min(offered_.size(), named); ++i) names << file_names::to_qstring(offered_[i].filename());
    QString list = names.join(", ");
    if (offered_.size() > named) list += " and " + count_text(static_cast<long long>(offered_.size() - named), "more", "more");
    offer_text_->setText(offered_.size() == 1
                             ? list + ", in the same folder, reads as a history log too."
                             : count_text(static_cast<long long>(offered_.size())) +
                                   " other files in the same folder read as history logs too: " + list + ".");
}

void viewer_window::add_offered() {
    std::vector<std::filesystem::path> sources = sources_;
    sources.insert(sources.end(), offered_.begin(), offered_.end());
    open_logs(sources);
}

void viewer_window::closeEvent(QCloseEvent* event) {
    // Closed once the reading has let go of the window.
    if (reading_) {
        close_when_read_ = true;
        cancel_reading();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void viewer_window::fill_unit_filter() {
    // A few units among many records: numbered as a byte (as packed records
    // hold them) they are ticked off without a look-up.
    std::array<bool, 512> seen{};
    std::set<unit_ref> others;
    for (const viewer_record& r : shown_.records) {
        const auto unit = r.unit();
        if (!unit) continue;
        if (unit->number >= 0 && unit->number < 256) {
            seen[static_cast<std::size_t>(unit->kind * 256 + unit->number)] = true;
        } else {
            others.insert(*unit);
        }
    }
    for (std::size_t u = 0; u < seen.size(); ++u) {
        if (seen[u]) others.insert({unit_ref::kind_type(u / 256), static_cast<int>(u % 256)});
    }
    const std::vector<unit_ref> units(others.begin(), others.end());
    filling_ = true;
    unit_filter_->clear();
    unit_filter_->addItem("All slaves and pods", -1);
    for (const unit_ref& u : units) {
        QString name = unit_text(u);
        name[0] = name[0].toUpper();
        unit_filter_->addItem(name, int(u.kind) * 1000 + u.number);
    }
    filling_ = false;
}

void viewer_window::apply_filter() {
    record_filter filter;
    if (const int e = event_filter_->currentData().toInt(); e >= 0) filter.event = history_event(e);
    if (const int u = unit_filter_->currentData().toInt(); u >= 0) {
        filter.unit = unit_ref{unit_ref::kind_type(u / 1000), u % 1000};
    }
    std::vector<int> rows;
    if (!filter.event && !filter.unit) {
        rows.resize(shown_.records.size());
        std::iota(rows.begin(), rows.end(), 0);
    }
    for (std::size_t i = 0; (filter.event || filter.unit) && i < shown_.records.size(); ++i) {
        if (filter.accepts(shown_.records[i])) rows.push_back(static_cast<int>(i));
    }
    model_.show(&shown_, rows);
    charts_->draw(shown_, rows);
    series_list_->fill(*charts_);
    // Laid out now: left to their first paint, they would find their scroll
    // bars changed there and be painted a second time.
    table_->doItemsLayout();
    series_list_->doItemsLayout();
}

void viewer_window::select_record(int record) {
    const int row = record < 0 ? -1 : model_.row_of(record);
    if (row < 0) return;
    table_->selectRow(row);
    table_->scrollTo(model_.index(row, 0));
}

namespace {

// Written whole or not at all; false after a box naming the file and why.
bool write_export(QWidget* parent, const QString& path, std::string bytes, const QString& failed) {
    const auto why_not = ardfunc::write_whole_file(file_names::to_path(path), std::move(bytes));
    if (!why_not) return true;
    QMessageBox::critical(parent, "Error", failed + "\n" + QString::fromStdString(*why_not));
    return false;
}

}  // namespace

bool viewer_window::export_csv(const QString& path) {
    // The records on show, each once, under the log they were read from.
    std::ostringstream csv(std::ios::binary);
    {
        ardfunc::history_csv_writer writer(csv);
        int log = -1;
        for (const viewer_record& r : shown_.records) {
            if (r.log() != log) {
                log = r.log();
                writer.start_log(shown_.logs[static_cast<std::size_t>(log)].path);
            }
            writer.write_row(r.entry());
        }
    }
    if (!write_export(this, path, std::move(csv).str(), "The CSV file could not be written:")) return false;
    statusBar()->showMessage("CSV written to " + QDir::toNativeSeparators(path));
    return true;
}

QString viewer_window::export_name() const {
    if (shown_.logs.empty()) return "history";
    if (shown_.logs.size() == 1) return file_names::to_qstring(shown_.logs.front().path.stem());
    // Logs of one folder: the folder's name.
    const std::filesystem::path folder = shown_.logs.front().path.parent_path();
    const bool one_folder = std::all_of(shown_.logs.begin(), shown_.logs.end(),
                                        [&](const ardfunc::loaded_log& log) { return log.path.parent_path() == folder; });
    std::error_code ignored;
    const QString folder_name = file_names::to_qstring(std::filesystem::absolute(folder, ignored).lexically_normal().filename());
    if (one_folder && !folder_name.isEmpty()) return folder_name;
    return file_names::to_qstring(shown_.logs.front().path.stem()) + " and more";
}

QString viewer_window::picture_title() const {
    QStringList names;
    for (const auto& log : shown_.logs) {
        if (names.size() == 3) break;
        names << log_name(log);
    }
    if (shown_.logs.size() > 3) {
        names = QStringList{names.front(), "… " + count_text(static_cast<long long>(shown_.logs.size() - 2), "log", "logs") + " …",
                            log_name(shown_.logs.back())};
    }
    // The span of the records on show, from the first to the last in it.
    const history_charts::span span = charts_->shown_span();
    double first = INFINITY, last = -INFINITY;
    for (const viewer_record& r : shown_.records) {
        if (r.x < span.low || r.x > span.high) continue;
        first = std::min(first, r.x);
        last = std::max(last, r.x);
    }
    QString title = names.join(", ");
    if (first > last) return title;
    if (!shown_.dated) return title + QString(" · records %1 to %2").arg(first).arg(last);
    return title + " · " + date_text(first) + " to " + date_text(last);
}

bool viewer_window::export_chart_png(const QString& path, QSize size) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory first, so that the file is written whole or not at all.
    const QString failed = "The picture could not be written:";
    if (!charts_->picture(size, picture_title()).save(&buffer, "PNG")) {
        QMessageBox::critical(this, "Error", failed + "\n" + path);
        return false;
    }
    if (!write_export(this, path, png.toStdString(), failed)) return false;
    statusBar()->showMessage("Picture written to " + QDir::toNativeSeparators(path));
    return true;
}

bool viewer_window::export_chart_pdf(const QString& path, QSize size) {
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    const QString failed = "The PDF could not be written:";
    if (!charts_->write_pdf(buffer, size, picture_title())) {
        QMessageBox::critical(this, "Error", failed + "\n" + path);
        return false;
    }
    if (!write_export(this, path, pdf.toStdString(), failed)) return false;
    statusBar()->showMessage("PDF written to " + QDir::toNativeSeparators(path));
    return true;
}

namespace {

// Asks the size of the picture, offering the last one; nothing on Cancel.
std::optional<QSize> ask_picture_size(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle("Picture size");
    auto* width = new QSpinBox;
    auto* height = new QSpinBox;
    width->setObjectName("picture width");
    height->setObjectName("picture height");
    for (QSpinBox* box : {width, height}) {
        box->setRange(200, 8000);
        box->setSuffix(" px");
    }
    width->setValue(picture_size().width());
    height->setValue(picture_size().height());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* form = new QFormLayout(&dialog);
    form->addRow("Width:", width);
    form->addRow("Height:", height);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QSize size(width->value(), height->value());
    QSettings().setValue(picture_size_key, size);
    return size;
}

}  // namespace

void viewer_window::choose_logs() {
    if (reading_) return;
    const QStringList paths = QFileDialog::getOpenFileNames(this, "Open history logs", window_basics::last_folder(),
                                                            "History logs (*.txt);;All files (*)");
    if (paths.isEmpty()) return;
    window_basics::remember_folder_of(paths.front());
    open_logs(paths);
}

void viewer_window::choose_folder() {
    if (reading_) return;
    const QString folder = QFileDialog::getExistingDirectory(this, "Open a folder of history logs", window_basics::last_folder());
    if (folder.isEmpty()) return;
    // Its own folder is the one a file dialog starts in next time.
    window_basics::remember_folder_of(QDir(folder).filePath("."));
    open_logs(QStringList{folder});
}

void viewer_window::choose_csv() {
    const QString path = window_basics::ask_save_path(this, "Export CSV", export_name() + ".csv", "CSV files (*.csv)");
    if (!path.isEmpty()) export_csv(path);
}

void viewer_window::choose_png() {
    const std::optional<QSize> size = ask_picture_size(this);
    if (!size) return;
    const QString path =
        window_basics::ask_save_path(this, "Export chart as PNG", export_name() + ".png", "PNG pictures (*.png)");
    if (!path.isEmpty()) export_chart_png(path, *size);
}

void viewer_window::choose_pdf() {
    const std::optional<QSize> size = ask_picture_size(this);
    if (!size) return;
    const QString path =
        window_basics::ask_save_path(this, "Export chart as PDF", export_name() + ".pdf", "PDF documents (*.pdf)");
    if (!path.isEmpty()) export_chart_pdf(path, *size);
}

void viewer_window::dragEnterEvent(QDragEnterEvent* event) {
    if (reading_) return;
    const auto urls = event->mimeData()->urls();
    if (!urls.isEmpty() && std::all_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); })) {
        event->acceptProposedAction();
    }
}

void viewer_window::dropEvent(QDropEvent* event) {
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) paths << url.toLocalFile();
    event->acceptProposedAction();
    // After the drop has ended: the reading waits in an event loop of its own.
    QTimer::singleShot(0, this, [this, paths] { open_logs(paths); });
}

viewer_window* show_history_viewer(const QString& path, QWidget* parent) {
    auto* window = new viewer_window(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Shown first, so that the charts are laid out once, at the window's own size.
    window->show();
    window->open_logs(QStringList{path});
    return window;
}

}  // namespace viewer
