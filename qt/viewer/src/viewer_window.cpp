// SPDX-License-Identifier: GPL-3.0-or-later
// The history viewer's window: its parts laid out, its menus, the history on
// show in every part, the filter and the selection.
#include "viewer/viewer_window.hpp"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <array>
#include <numeric>
#include <set>

#include "file_names/file_names.hpp"
#include "viewer/plain_text_delegate.hpp"
#include "window_basics/about.hpp"
#include "window_basics/settings.hpp"

namespace viewer {

namespace {

// Whether View > Count Every Record in Every Log is on.
const QString every_record_key = "viewer/every_record";

}  // namespace

using ardfunc::history_event;

// Widgets made here without a parent get one when a layout or splitter takes them in, and Qt
// deletes them with the window. The menus and the first, empty history come last, because they use
// the charts, table and filters set up before them.
viewer_window::viewer_window(QWidget* parent)
    : QMainWindow(parent),
      table_(new QTableView),
      event_filter_(new QComboBox),
      unit_filter_(new QComboBox),
      series_list_(new charts::series_list),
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
    // Each side is cut separately: with room for 1346 × 708, the window starts at 1280 × 708.
    resize(QSize(1280, 900).boundedTo(room));
    window_basics::remember_size(this, "viewer/size");
    // Bounded again, as remember_size may have set a size that suited a larger screen.
    resize(size().boundedTo(room));

    auto* air_view = new charts::chart_view;
    auto* soil_view = new charts::chart_view;
    // The object names are what findChild looks the widgets up by, so renaming one breaks the
    // tests that use it.
    air_view->setObjectName("air chart");
    soil_view->setObjectName("soil chart");
    charts_ = std::make_unique<history_charts>(air_view, soil_view);
    // The index counts in shown_.records, not in table rows, and is negative when no record is
    // under the mouse. It has to be tested before the cast, which would turn -1 into a huge index.
    charts_->set().on_hover = [this](int record) {
        if (record < 0) {
            QToolTip::hideText();
            return;
        }
        QToolTip::showText(QCursor::pos(), record_text(shown_, shown_.records[static_cast<std::size_t>(record)]));
    };
    // A click does not highlight by itself: it selects the table row, and the table's
    // currentRowChanged then highlights the record in the charts.
    charts_->set().on_click = [this](int record) { select_record(record); };
    // The moment and the lines' values under the mouse, in the status bar,
    // until the mouse leaves the charts or another message comes.
    charts_->set().on_readout = [this](const QString& text) {
        if (!text.isEmpty()) statusBar()->showMessage(text);
        else if (statusBar()->currentMessage() == readout_) statusBar()->clearMessage();
        // Remembered so that the next empty readout clears the status bar only if this text still
        // stands there, leaving a message from elsewhere alone.
        readout_ = text;
    };
    // With nothing open, the charts say how to open logs, as the summary does.
    charts_->set().set_empty_text(summary_text(history_on_show{}));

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
    // Extra width goes to the charts, while the series list keeps its own.
    top->setStretchFactor(0, 0);
    top->setStretchFactor(1, 1);
    top->setSizes({240, 1040});

    event_filter_->setObjectName("event filter");
    // The item's data is what apply_filter reads: -1 stands for no filter, and the items below
    // carry their event's number.
    event_filter_->addItem("All events", -1);
    for (history_event e : {history_event::slave_sensors, history_event::pod_sensors, history_event::watered,
                            history_event::watering_failed, history_event::lockout, history_event::unknown}) {
        event_filter_->addItem(event_text(e), int(e));
    }
    unit_filter_->setObjectName("unit filter");
    for (QComboBox* box : {event_filter_, unit_filter_}) {
        QObject::connect(box, &QComboBox::currentIndexChanged, this, [this] {
            // Refilling the unit box changes its index several times over; filling_ keeps those
            // changes from filtering the records each time. A choice by the user updates the
            // charts rather than drawing them anew.
            if (!filling_) apply_filter(false);
        });
    }
    summary_->setObjectName("summary");
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    table_->setObjectName("records");
    // The view does not own the model, which is a member of the window. Setting it also gives the
    // table a new selection model, so the connection to selectionModel() further down has to come
    // after this.
    table_->setModel(&model_);
    table_->setItemDelegate(new plain_text_delegate(table_));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setAlternatingRowColors(true);
    table_->verticalHeader()->hide();
    // One fixed height for all rows spares the table from asking each row for its size.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Widths from the font, not from the rows: measuring thousands of rows is slow.
    const QFontMetrics metrics = table_->fontMetrics();
    const char* const widest[] = {"histoy log 00-00-0000 00-00.txt", "00000", "00 MMM 0000 00:00",
                                  "watering failed", "slave 0"};
    // Each width is the larger of the sample text and the column's title, plus 24 pixels: a sample
    // of 130 under a title of 150 gives 174. The array needs one sample for each column counted
    // here.
    for (int c = 0; c < 5; ++c) {
        const QString title = model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        table_->setColumnWidth(c, std::max(metrics.horizontalAdvance(widest[c]), metrics.horizontalAdvance(title)) + 24);
    }
    QObject::connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                     [this](const QModelIndex& current) {
                         // A filter makes rows and records differ, so record_at translates the
                         // row. With no current row the charts are given -1.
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
    // Spare height is shared three to two between the charts and the records below them.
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
        // Emptying the list is what hides the bar, since show_offer decides by it; the logs on
        // show are not touched.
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
    // Made now, so that it is laid out with the rest: it reads the charts under the mouse.
    statusBar()->setObjectName("status bar");
    // Needs charts_ to exist, because the View menu takes its zoom actions from the chart set.
    build_menus();
    show_logs(history_reading{}, {});
}

viewer_window::~viewer_window() = default;

// Each entry hands over to a method of the window or to an action of the charts. This also creates
// every_record_, which repeats() reads, so it must run before the setting can have an effect.
void viewer_window::build_menus() {
    QMenu* file = menuBar()->addMenu("&File");
    QAction* open = file->addAction("&Open…", this, [this] { choose_logs(); });
    open->setShortcut(QKeySequence::Open);
    QAction* open_folder = file->addAction("Open &Folder…", this, [this] { choose_folder(); });
    open_folder->setShortcut(QKeySequence("Ctrl+Shift+O"));
    recent_menu_ = file->addMenu("Open &Recent");
    recent_menu_->setObjectName("open_recent");
    // Filled again whenever it is about to open, so that it does not go on showing the list as it
    // stood when the window was made.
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
    // The charts' zoom; their keys work while a chart has the focus.
    QMenu* view = menuBar()->addMenu("&View");
    view->setObjectName("view menu");
    // These are the chart set's own actions, not copies, so their enabled and checked states are
    // the same in the menu as in the charts.
    const charts::chart_set::actions& zoom = charts_->set().chart_actions();
    view->addActions({zoom.zoom_in, zoom.zoom_out, zoom.show_all, zoom.back});
    view->addSeparator();
    view->addActions({zoom.fit_y, zoom.box_zoom});
    // Back from anywhere in the window, as a browser goes back.
    auto* back = new QShortcut(QKeySequence::Back, this);
    QObject::connect(back, &QShortcut::activated, zoom.back, &QAction::trigger);
    view->addSeparator();
    every_record_ = view->addAction("Count &Every Record in Every Log");
    every_record_->setObjectName("every_record");
    every_record_->setCheckable(true);
    // Restored before toggled is connected; the other way round, a saved "on" would be written
    // back and treated as a change by the user.
    every_record_->setChecked(settings_->value(every_record_key, false).toBool());
    every_record_->setStatusTip("Each log's records as they stand in it; off, the records a later dump shares "
                                "with an earlier dump it holds whole are counted once");
    QObject::connect(every_record_, &QAction::toggled, this, [this](bool on) {
        // Saved even with nothing open, so that it holds for the next logs. The rereading below is
        // given a copy of sources_, which stays whole if the member changes meanwhile.
        settings_->setValue(every_record_key, on);
        // The logs on show are read again, their records counted so.
        if (!sources_.empty()) open_logs(std::vector<std::filesystem::path>(sources_));
    });
    menuBar()->addMenu("&Help")->addAction(window_basics::about_action(
        this, {"History viewer",
               "Logs are written by slave-config and master-panel, into the folder each was started from.",
               "History viewer"}));
}

// Until build_menus has made the action the pointer is null, and shared records are counted once,
// as they are with the action unticked.
repeats_shown viewer_window::repeats() const {
    return every_record_ != nullptr && every_record_->isChecked() ? repeats_shown::in_every_log : repeats_shown::once;
}

// One log gives its name, several give their count, and none leaves the plain title.
void viewer_window::set_title() {
    const std::size_t logs = shown_.logs.size();
    QString what;
    if (logs == 1) what = log_name(shown_.logs.front());
    if (logs > 1) what = count_text(static_cast<long long>(logs), "log", "logs");
    setWindowTitle(what.isEmpty() ? QString("History viewer") : what + " — History viewer");
}

// Brings the parts into line with shown_ after it has changed. The unit box must be filled before
// the filter is applied: an empty box's data reads as 0, which apply_filter would take for a unit
// instead of "all".
void viewer_window::show_history() {
    set_title();
    show_offer();
    summary_->setText(summary_text(shown_));
    fill_unit_filter();
    apply_filter(true);
}

// Names at most three files and counts the rest: with five offered, the text lists three and adds
// that there are 2 more.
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
    // A new list of the open logs followed by the offered ones, so that all are read together and
    // the open ones stay on show.
    std::vector<std::filesystem::path> sources = sources_;
    sources.insert(sources.end(), offered_.begin(), offered_.end());
    open_logs(sources);
}

void viewer_window::closeEvent(QCloseEvent* event) {
    // Closed once the reading has let go of the window.
    if (reading_) {
        // Set before the cancelling, so that the wish to close is already on record if the reading
        // ends at once. The event is ignored, which keeps the window alive until then.
        close_when_read_ = true;
        cancel_reading();
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// Lists the units that occur in the records on show, each once. The choice made before is lost, as
// the box is cleared and begins at "All slaves and pods" again.
void viewer_window::fill_unit_filter() {
    // A few units among many records: numbered as a byte (as packed records
    // hold them) they are ticked off without a look-up.
    std::array<bool, 512> seen{};
    std::set<unit_ref> others;
    for (const viewer_record& r : shown_.records) {
        const auto unit = r.unit();
        if (!unit) continue;
        if (unit->number >= 0 && unit->number < 256) {
            // Two kinds of 256 numbers fill the 512 places, so the kind has to be 0 or 1. Kind 1
            // with number 3 ticks place 259, and the loop below turns 259 back into 1 and 3.
            seen[static_cast<std::size_t>(unit->kind * 256 + unit->number)] = true;
        } else {
            others.insert(*unit);
        }
    }
    for (std::size_t u = 0; u < seen.size(); ++u) {
        // The ticked units join the rest in the set, which puts them all in one sorted order
        // without duplicates.
        if (seen[u]) others.insert({unit_ref::kind_type(u / 256), static_cast<int>(u % 256)});
    }
    const std::vector<unit_ref> units(others.begin(), others.end());
    // Held until the box is complete. No filtering follows from the refill, so the caller has to
    // call apply_filter itself, as show_history does.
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

// Turns the two boxes into a list of record indices, in ascending order, and gives the same list
// to the table and the charts so that they agree. `anew` is for a history just put on show; a
// change of filter passes false.
void viewer_window::apply_filter(bool anew) {
    record_filter filter;
    if (const int e = event_filter_->currentData().toInt(); e >= 0) filter.event = history_event(e);
    if (const int u = unit_filter_->currentData().toInt(); u >= 0) {
        // Takes apart the number fill_unit_filter stored with the item: 1003 is kind 1, number 3.
        filter.unit = unit_ref{unit_ref::kind_type(u / 1000), u % 1000};
    }
    std::vector<int> rows;
    if (!filter.event && !filter.unit) {
        // Without a filter every index from 0 up is taken directly, and the loop below does not
        // run at all.
        rows.resize(shown_.records.size());
        std::iota(rows.begin(), rows.end(), 0);
    }
    for (std::size_t i = 0; (filter.event || filter.unit) && i < shown_.records.size(); ++i) {
        if (filter.accepts(shown_.records[i])) rows.push_back(static_cast<int>(i));
    }
    // The model is given the address of shown_, so this has to be called again once shown_ holds
    // other records; indices from before would no longer fit.
    model_.show(&shown_, rows);
    if (anew) charts_->draw(shown_, rows);
    else charts_->update(shown_, rows);
    // Comes after the charts are drawn or updated, because the list is filled from the series in
    // their set.
    series_list_->fill(charts_->set());
    // Laid out now: left to their first paint, they would find their scroll
    // bars changed there and be painted a second time.
    table_->doItemsLayout();
    series_list_->doItemsLayout();
}

// Takes an index into the records. A negative one, or a record the filter has left out, has no
// row, and the selection then stays as it was.
void viewer_window::select_record(int record) {
    const int row = record < 0 ? -1 : model_.row_of(record);
    if (row < 0) return;
    // Also makes the row current, which is what passes the highlight on to the charts.
    table_->selectRow(row);
    table_->scrollTo(model_.index(row, 0));
}

// The window deletes itself once a close is accepted, so the caller must not delete it after that
// or use the pointer any longer. A close refused during a reading does not count.
viewer_window* show_history_viewer(const QString& path, QWidget* parent) {
    auto* window = new viewer_window(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Shown first, so that the charts are laid out once, at the window's own size.
    window->show();
    window->open_logs(QStringList{path});
    return window;
}

}  // namespace viewer
