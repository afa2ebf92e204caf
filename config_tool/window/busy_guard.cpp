#include "window/busy_guard.hpp"

#include <QApplication>
#include <QEvent>

namespace window {

namespace {
bool is_user_input(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Close:  // one action at a time: it ends within its time-outs
            return true;
        default:
            return false;
    }
}
}  // namespace

busy_guard::busy_guard(QWidget* window) : window_(window) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
}

busy_guard::~busy_guard() {
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

bool busy_guard::eventFilter(QObject* watched, QEvent* event) {
    // Message boxes and the progress display are windows of their own and
    // keep their input.
    if (is_user_input(event->type()) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_) {
        return true;
    }
    return false;
}

}  // namespace window
