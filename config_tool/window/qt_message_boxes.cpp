/*
 * Shows the library's messages as modal boxes and a dump's progress in a dialog made on demand.
 * Each box holds its caller in a nested event loop until it is answered, so other events still run
 * meanwhile. The progress dialog lives across calls and goes when the count is full, when messages
 * are shown or when it is closed explicitly.
 */
#include "window/qt_message_boxes.hpp"

#include <QApplication>
#include <QMessageBox>

namespace window {

void show_box(QWidget* parent, ardfunc::box_kind kind, const QString& title, const QString& text,
              const QString& informative) {
    const QMessageBox::Icon icon = kind == ardfunc::box_kind::information ? QMessageBox::Information
                                   : kind == ardfunc::box_kind::warning   ? QMessageBox::Warning
                                                                          : QMessageBox::Critical;
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    // The wait cursor of a running action would hide that the box wants a click.
    const bool busy = QApplication::overrideCursor() != nullptr;
    // Override cursors form a stack: the arrow lies on top of the wait cursor, and the one restore
    // after the box uncovers it again.
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy) QApplication::restoreOverrideCursor();
}

void qt_message_boxes::show(const std::vector<ardfunc::message>& messages) {
    close_progress();
    for (const ardfunc::message& m : messages) {
        show_box(parent_, m.kind, QString::fromStdString(m.title), QString::fromStdString(m.text));
    }
}

void qt_message_boxes::progress(int fetched, int total) {
    if (progress_.isNull()) {
        progress_ = new QProgressDialog(parent_);
        progress_->setWindowTitle("Dump history log to file");
        progress_->setCancelButton(nullptr);
        progress_->setWindowModality(Qt::WindowModal);
        progress_->setMinimumDuration(0);
        // Reaching the maximum must not hide or reset the dialog by itself; close_progress() ends
        // it.
        progress_->setAutoClose(false);
        progress_->setAutoReset(false);
    }
    progress_->setMaximum(total);
    progress_->setLabelText(QString("Fetching history record %1 of %2").arg(fetched).arg(total));
    progress_->setValue(fetched);
    if (fetched >= total) close_progress();
}

void qt_message_boxes::close_progress() {
    if (!progress_.isNull()) {
        progress_->hide();
        // Deleted later, but forgotten at once, so the next progress() call builds a fresh dialog.
        progress_->deleteLater();
        progress_.clear();
    }
}

}  // namespace window
