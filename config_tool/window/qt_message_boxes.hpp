// The library's message-box seam as QMessageBox boxes, with dump progress.
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include "ardfunc/report.hpp"

namespace window {

class qt_message_boxes final {
public:
    explicit qt_message_boxes(QWidget* parent) : parent_(parent) {}
    ~qt_message_boxes() { close_progress(); }

    void show(const std::vector<ardfunc::message>& messages);
    // A modal "record k of n" display without a cancel button; closes at n.
    void progress(int fetched, int total);
    void close_progress();

private:
    QWidget* parent_;
    QPointer<QProgressDialog> progress_;
};

// A modal box with the window as parent; an arrow cursor while it is open.
void show_box(QWidget* parent, ardfunc::box_kind kind, const QString& title, const QString& text,
              const QString& informative = {});

}  // namespace window
