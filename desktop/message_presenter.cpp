// Message boxes for outcomes.
#include "desktop/message_presenter.hpp"

#include <QApplication>
#include <QMessageBox>

namespace desktop {

// Turns outcome messages into modal Qt boxes. `present` walks the list and hands each message to
// `show_box`, whose `exec` blocks until that box is closed, so the next one opens only afterwards.
void show_box(QWidget* parent, ardfunc::box_kind kind, const QString& title, const QString& text,
              const QString& informative) {
    const QMessageBox::Icon icon = kind == ardfunc::box_kind::information ? QMessageBox::Information
                                   : kind == ardfunc::box_kind::warning   ? QMessageBox::Warning
                                                                          : QMessageBox::Critical;
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    // Override cursors form a stack. The answer is kept from before the push so that push and pop
    // stay paired: the caller's cursor returns afterwards, and nothing is popped if none was set.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy) QApplication::restoreOverrideCursor();
}

void present(QWidget* parent, const std::vector<ardfunc::message>& messages) {
    for (const ardfunc::message& m : messages) {
        show_box(parent, m.kind, QString::fromStdString(m.title), QString::fromStdString(m.text));
    }
}

}  // namespace desktop
