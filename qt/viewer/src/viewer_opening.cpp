// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's logs opened: chosen, dropped or recent, read on a thread of
// their own while the window paints, then shown, and remembered as recent.
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QTimer>
#include <mutex>
#include <thread>
#include <utility>

#include "file_names/file_names.hpp"
#include "viewer/viewer_window.hpp"
#include "window_basics/settings.hpp"

namespace viewer {

namespace {

const QString recent_logs_key = "viewer/recent_logs";

// Each path as the system gave it (window_basics::path_setting): a name that
// is no UTF-8 is opened again as it was.
void remember_recent(QSettings& settings, const std::vector<std::filesystem::path>& sources) {
    const std::vector<std::filesystem::path> before = recent_logs();
    std::vector<std::filesystem::path> recent = before;
    for (const auto& source : sources) {
        std::error_code ignored;
        const std::filesystem::path absolute = std::filesystem::absolute(source, ignored).make_preferred();
        std::erase(recent, absolute);
        recent.insert(recent.begin(), absolute);
    }
    if (recent.size() > std::size_t{recent_log_count}) recent.resize(std::size_t{recent_log_count});
    if (recent == before) return;
    QVariantList stored;
    for (const auto& path : recent) stored << window_basics::path_setting(path);
    settings.setValue(recent_logs_key, stored);
}

}  // namespace

std::vector<std::filesystem::path> recent_logs() {
    const QVariant stored = QSettings().value(recent_logs_key);
    // A list, or a single name; anything else is no list of ours.
    QVariantList all;
    if (stored.typeId() == QMetaType::QString || stored.typeId() == QMetaType::QByteArray) {
        all << stored;
    } else if (stored.canConvert<QVariantList>()) {
        all = stored.toList();
    }
    std::vector<std::filesystem::path> recent;
    for (const QVariant& entry : all) {
        if (recent.size() == std::size_t{recent_log_count}) break;
        const std::optional<std::filesystem::path> path = window_basics::path_of_setting(entry, longest_recent_path);
        if (!path || path->empty() || std::find(recent.begin(), recent.end(), *path) != recent.end()) continue;
        recent.push_back(*path);
    }
    // What is out of bounds goes, so that it costs the next start nothing.
    if (static_cast<std::size_t>(all.size()) != recent.size()) {
        QVariantList kept;
        for (const auto& path : recent) kept << window_basics::path_setting(path);
        QSettings().setValue(recent_logs_key, kept);
    }
    return recent;
}

void viewer_window::fill_recent_menu() {
    recent_menu_->clear();
    const std::vector<std::filesystem::path> recent = recent_logs();
    for (const std::filesystem::path& path : recent) {
        recent_menu_->addAction(QDir::toNativeSeparators(file_names::to_qstring(path)), this,
                                [this, path] { open_logs(std::vector<std::filesystem::path>{path}); });
    }
    // A disabled submenu never opens, so it is filled whenever the list may change.
    recent_menu_->setEnabled(!recent.empty());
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
    std::thread([reading, sources, read = read_log_, repeated = repeats()]() noexcept {
        // Nothing thrown here may end the program: read_history throws
        // nothing, and anything else (memory running out) ends this reading only.
        std::optional<history_reading> result;
        bool failed = false;
        try {
            result = read_history(sources, read, reading->control, repeated);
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

}  // namespace viewer
