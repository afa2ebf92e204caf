// The library's message-box seam as QMessageBox boxes, with dump progress.
#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include "ardfunc/message_boxes.hpp"

namespace window {

class qt_message_boxes final : public ardfunc::message_boxes {
public:
    explicit qt_message_boxes(QWidget* parent) : parent_(parent), installed_(*this) {}
    ~qt_message_boxes() override { close_progress(); }

    void show(ardfunc::box_kind kind, const std::string& title, const std::string& text) override;
    // A modal "record k of n" display without a cancel button; closes at n.
    void progress(int fetched, int total) override;
    void close_progress();

private:
    QWidget* parent_;
    QPointer<QProgressDialog> progress_;
    ardfunc::scoped_message_boxes installed_;
};

// A modal box with the window as parent; an arrow cursor while it is open.
void show_box(QWidget* parent, ardfunc::box_kind kind, const QString& title, const QString& text,
              const QString& informative = {});

}  // namespace window
