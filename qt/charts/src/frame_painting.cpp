// SPDX-License-Identifier: GPL-3.0-or-later
// The charts' axes and time painted around the series, where their frame
// laid them out.
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "chart_painting.hpp"
#include "frame_layout.hpp"

namespace charts {

// Paints what surrounds the series in two passes. The pass under them fills the area white, so it
// has to come first; the pass over them adds the border, axes and labels. Both read their
// positions from a finished chart_frame, and an empty one gets its title and message from the
// first pass and nothing from the second. Each pass restores the painter's state before it
// returns.
void paint_frame_under(QPainter& painter, const chart_frame& f, const QFont& font) {
    painter.save();
    painter.fillRect(f.area, Qt::white);
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(QColor(40, 40, 40));
    const QFontMetricsF metrics(font);
    painter.drawText(QRectF(f.empty() ? f.area.left() + edge_gap : f.plot.left(), f.area.top() + 2, f.area.width(), metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, f.title);
    if (f.empty()) {
        painter.setFont(font);
        painter.setPen(QColor(110, 110, 110));
        painter.drawText(f.area, Qt::AlignCenter | Qt::TextWordWrap, f.empty_text);
        painter.restore();
        return;
    }
    const QColor grid(228, 228, 228);
    if (!f.axes.empty()) {
        const y_axis_frame& first = f.axes.front();
        for (const auto& [value, text] : first.labels) {
            // The horizontal grid follows the first axis only; the labels of other axes may fall
            // between its lines.
            paint_rule(painter, QPointF(f.plot.left(), f.position(first.axis, 0, value)->y()), f.plot.width(), Qt::Horizontal, grid);
        }
    }
    // United with the lanes, so that the vertical lines run on through them; a null rectangle of
    // lanes leaves the plot's height as it is.
    const double grid_height = f.plot.united(f.lanes).height();
    for (double x : f.grid) paint_rule(painter, QPointF(f.x_position(x), f.plot.top()), grid_height, Qt::Vertical, grid);
    paint_lanes(painter, f);
    painter.restore();
}

// Lays out each distinct text once and draws the kept layout from then on. The text is centred
// vertically whatever the alignment says, as only its left and right flags are read.
void label_cache::paint(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text) {
    // A layout is prepared for one font, so another font empties the cache. The limit bounds its
    // memory: it is emptied once it holds 2001 texts, and the ones still in use are laid out
    // again.
    if (painter.font() != font_ || texts_.size() > 2000) {
        texts_.clear();
        font_ = painter.font();
    }
    auto it = texts_.find(text);
    if (it == texts_.end()) {
        it = texts_.insert(text, QStaticText(text));
        it->setTextFormat(Qt::PlainText);
        it->prepare(QTransform(), font_);
    }
    const QSizeF size = it->size();
    // In a box from 100 to 160, a text 20 wide starts at 100 aligned left, at 140 aligned right
    // and at 120 otherwise.
    const double x = alignment & Qt::AlignLeft ? box.left() : alignment & Qt::AlignRight ? box.right() - size.width()
                                                                                        : box.center().x() - size.width() / 2;
    painter.drawStaticText(QPointF(x, box.center().y() - size.height() / 2), *it);
}

void paint_label(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text, label_cache* cache) {
    if (cache != nullptr) cache->paint(painter, box, alignment, text);
    else painter.drawText(box, static_cast<int>(alignment), text);
}

void paint_frame_over(QPainter& painter, const chart_frame& f, const QFont& font, label_cache* labels) {
    if (f.empty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QRectF whole = f.plot.united(f.lanes);
    // A pen of width 0 is cosmetic: one device pixel wide whatever the painter's scale.
    painter.setPen(QPen(QColor(150, 150, 150), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(whole);
    for (const y_axis_frame& a : f.axes) {
        const QColor colour = a.colour;
        const bool on_left = a.on_left;
        // The labels end at labels_at and the axis line stands label_gap beyond it, towards the
        // plot. On the left with labels_at 50, the line is at 53 and its ticks run to 57; on the
        // right all is mirrored.
        const double edge = on_left ? a.labels_at + label_gap : a.labels_at - label_gap;
        painter.setPen(QPen(colour, 0));
        painter.drawLine(QPointF(edge, f.plot.top()), QPointF(edge, f.plot.bottom()));
        for (const auto& [value, text] : a.labels) {
            const double y = f.position(a.axis, 0, value)->y();
            painter.drawLine(QPointF(edge, y), QPointF(on_left ? edge + tick_length : edge - tick_length, y));
            const QRectF box(on_left ? a.labels_at - a.label_width : a.labels_at, y - metrics.height() / 2, a.label_width, metrics.height());
            paint_label(painter, box, (on_left ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text, labels);
        }
        // Read from below, on either side.
        painter.save();
        // After the turn the painter's x runs up the plot, so the title's box is centred on the
        // origin and has the plot's height as its width.
        painter.translate(a.title_at, f.plot.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-f.plot.height() / 2, -metrics.height() / 2, f.plot.height(), metrics.height()), Qt::AlignCenter, a.title);
        painter.restore();
    }
    painter.setPen(QColor(60, 60, 60));
    for (const time_label& l : f.labels) {
        const double at = f.x_position(l.at);
        painter.drawLine(QPointF(at, whole.bottom()), QPointF(at, whole.bottom() + tick_length - 1));
        paint_label(painter, l.box, Qt::AlignCenter, l.text, labels);
    }
    if (!f.x_title.isEmpty()) {
        painter.drawText(QRectF(f.plot.left(), whole.bottom() + tick_length + metrics.height(), f.plot.width(), metrics.height()),
                         Qt::AlignCenter, f.x_title);
    }
    painter.restore();
}

}  // namespace charts
