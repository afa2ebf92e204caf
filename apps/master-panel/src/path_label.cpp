// SPDX-License-Identifier: GPL-3.0-or-later
// A path elided in its middle.
#include "master_panel/path_label.hpp"

#include <QDir>
#include <QPainter>
#include <QStyle>

namespace master_panel {

QString elide_path(const QString& path, const QFontMetrics& metrics, int width) {
    const auto fits = [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; };
    if (fits(path)) return path;
    const QChar separator = QDir::separator();
    QStringList parts = path.split(separator);
    const QString ellipsis = QString(QChar(0x2026));
    // Between the first part (empty for a path from the root) and the last,
    // the part nearest the middle goes first; the gap they leave is one "…".
    QStringList middle = parts.mid(1, parts.size() - 2);
    while (parts.size() >= 2 && !middle.isEmpty()) {
        middle.removeAt(middle.size() / 2);
        const QStringList before = middle.mid(0, (middle.size() + 1) / 2);
        const QStringList after = middle.mid((middle.size() + 1) / 2);
        QStringList shown{parts.front()};
        shown << before << ellipsis << after << parts.back();
        const QString text = shown.join(separator);
        if (fits(text)) return text;
    }
    const QString last = parts.back();
    const QString tail = ellipsis + separator + last;
    if (parts.size() >= 2 && fits(tail)) return tail;
    // The folder's own name is what tells it: its end stays.
    return metrics.elidedText(parts.size() >= 2 ? tail : last, Qt::ElideLeft, width);
}

path_label::path_label(QWidget* parent) : QLabel(parent) {}

void path_label::set_path(const QString& prefix, const QString& path) {
    prefix_ = prefix;
    path_ = path;
    setText(prefix + path);
}

QSize path_label::minimumSizeHint() const {
    // The prefix, "…/" and a few characters of the folder's name.
    const QFontMetrics metrics = fontMetrics();
    const QSize whole = QLabel::minimumSizeHint();
    const int least = metrics.horizontalAdvance(prefix_ + QChar(0x2026) + QDir::separator()) +
                      8 * metrics.averageCharWidth() + 2 * margin();
    return {std::min(whole.width(), least), whole.height()};
}

void path_label::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    const QFontMetrics metrics = fontMetrics();
    const QString shown = prefix_ + elide_path(path_, metrics, room.width() - metrics.horizontalAdvance(prefix_));
    style()->drawItemText(&painter, room, static_cast<int>(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

}  // namespace master_panel
