// SPDX-License-Identifier: GPL-3.0-or-later
// The box closer of the widget tests.
#include "qt_test_support/box_closer.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

namespace qt_test_support {

namespace {
// A repeating timer looks for the active modal message box, records it in `seen` and then clicks
// one button, so a test gets past its boxes unattended and compares the record afterwards.
constexpr int look_every_ms = 10;
}

box_closer::box_closer() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Any other modal widget, such as an input dialog, fails the cast and stays open.
        if (box == nullptr) return;
        seen.push_back({box->windowTitle(), box->text(), box->icon(), box->informativeText(),
                        box->standardButton(box->defaultButton())});
        for (QAbstractButton* b : box->buttons()) {
            // The whole label must match, including any & that marks its shortcut.
            if (!press.isEmpty() && b->text() == press) return b->click();
        }
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        (ok != nullptr ? ok : box->button(answer))->click();
    });
    timer_.start(look_every_ms);
}

std::vector<std::pair<QString, QString>> box_closer::titles_and_texts() const {
    std::vector<std::pair<QString, QString>> out;
    for (const seen_box& b : seen) out.emplace_back(b.title, b.text);
    return out;
}

// A box that opens and closes during a pause never enters `seen`.
void box_closer::pause() { timer_.stop(); }
void box_closer::resume() { timer_.start(look_every_ms); }

}  // namespace qt_test_support
