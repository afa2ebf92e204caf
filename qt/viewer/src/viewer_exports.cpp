// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer's exports: the records on show as CSV, the charts as a picture or
// a PDF page, each written whole or not at all, offered under the logs' name.
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QMessageBox>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <cmath>
#include <sstream>

#include "ardfunc/history_csv.hpp"
#include "ardfunc/whole_file.hpp"
#include "charts/chart_export.hpp"
#include "file_names/file_names.hpp"
#include "viewer/date_text.hpp"
#include "viewer/viewer_window.hpp"
#include "window_basics/settings.hpp"

namespace viewer {

namespace {

// Writes the records on show as CSV and the charts as PNG or PDF, and proposes file names and a
// title for them. The choose methods ask for a size where one is needed and then a path, and hand
// both to the export methods. Those build the whole output in memory before write_export touches
// the file, and return false once a box has told of a failure. The picture size is kept in the
// settings under this key and offered again.
const QString picture_size_key = "viewer/picture_size";

}  // namespace

QSize picture_size() {
    const QSize size = QSettings().value(picture_size_key).toSize();
    // A setting that is absent or holds no size gives an invalid QSize, and so the default.
    return size.isValid() ? size : default_picture_size;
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
        // No log has this index, so the first record always starts one.
        int log = -1;
        for (const viewer_record& r : shown_.records) {
            // A log is started whenever the index changes, so a log whose records are not side by
            // side is started more than once.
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

// One log "a.txt" gives "a", and several from the folder "logs" give "logs". Logs from different
// folders give the first one's name, as in "a and more".
QString viewer_window::export_name() const {
    if (shown_.logs.empty()) return "history";
    if (shown_.logs.size() == 1) return file_names::to_qstring(shown_.logs.front().path.stem());
    // Logs of one folder: the folder's name.
    const std::filesystem::path folder = shown_.logs.front().path.parent_path();
    const bool one_folder = std::all_of(shown_.logs.begin(), shown_.logs.end(),
                                        [&](const ardfunc::loaded_log& log) { return log.path.parent_path() == folder; });
    std::error_code ignored;
    // Made absolute so that a relative folder is named in full; a root folder has no name and
    // falls through to the last return.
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
        // Five logs read as the first, "… 3 logs …" and the last, so the title stays short however
        // many are open.
        names = QStringList{names.front(), "… " + count_text(static_cast<long long>(shown_.logs.size() - 2), "log", "logs") + " …",
                            log_name(shown_.logs.back())};
    }
    // The span of the records on show, from the first to the last in it.
    const charts::chart_span span = charts_->set().shown_span();
    // Starting from the infinities, first stays above last when no record lies in the span, and
    // the title then has only the names.
    double first = INFINITY, last = -INFINITY;
    for (const viewer_record& r : shown_.records) {
        if (r.x < span.low || r.x > span.high) continue;
        first = std::min(first, r.x);
        last = std::max(last, r.x);
    }
    QString title = names.join(", ");
    if (first > last) return title;
    // Without dates x is no time, so it is given as a record's number.
    if (!shown_.dated) return title + QString(" · records %1 to %2").arg(first).arg(last);
    return title + " · " + date_text(first) + " to " + date_text(last);
}

bool viewer_window::export_chart_png(const QString& path, QSize size) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoded in memory first, so that the file is written whole or not at all.
    const QString failed = "The picture could not be written:";
    // A picture that cannot be encoded ends here, with any file already at the path untouched.
    if (!charts::picture(charts_->set(), size, picture_title()).save(&buffer, "PNG")) {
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
    // As with the PNG, a failure to draw the page leaves the file alone.
    if (!charts::write_pdf(charts_->set(), buffer, size, picture_title(), "History viewer")) {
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
        // Set before the values, as a spin box otherwise stops at 99. A remembered size outside
        // the range is brought to its nearest end.
        box->setRange(200, 8000);
        box->setSuffix(" px");
    }
    width->setValue(picture_size().width());
    height->setValue(picture_size().height());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Adding the rows makes the dialog the parent of the boxes and buttons, so they are deleted
    // with it.
    auto* form = new QFormLayout(&dialog);
    form->addRow("Width:", width);
    form->addRow("Height:", height);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QSize size(width->value(), height->value());
    // Remembered on OK, even if no path is chosen afterwards; Cancel leaves the last size as it
    // was.
    QSettings().setValue(picture_size_key, size);
    return size;
}

}  // namespace

void viewer_window::choose_csv() {
    const QString path = window_basics::ask_save_path(this, "Export CSV", export_name() + ".csv", "CSV files (*.csv)");
    // An empty path means that none was chosen, and nothing is written.
    if (!path.isEmpty()) export_csv(path);
}

void viewer_window::choose_png() {
    // The size comes first, so a Cancel here spares the question for a path.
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

}  // namespace viewer
