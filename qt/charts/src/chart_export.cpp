// SPDX-License-Identifier: GPL-3.0-or-later
// The charts as a picture or a PDF page: a title, every chart as on show, and
// below them the legend of the series on show, so that each colour is named.
#include "charts/chart_export.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>

#include "chart_painting.hpp"

namespace charts {

namespace {

constexpr double swatch_side = 16, entry_gap = 18, margin = 8;

// Points into the scene's own series, so it must not outlive them or a change to their vector.
struct legend_entry {
    QPointF at;  // its swatch's top left
    const series* shown;
};

// The legend's entries flowed into rows `width` wide from the top left, and its height.
std::pair<std::vector<legend_entry>, double> lay_out_legend(const std::vector<series>& all, double width,
                                                             const QFontMetricsF& metrics) {
    // Positions count from the legend's own corner, as its place on the page is not known until
    // the charts are painted.
    std::vector<legend_entry> entries;
    const double row = std::max(swatch_side, metrics.height()) + 4;
    double x = margin, y = 0;
    for (const series& d : all) {
        if (!d.visible) continue;
        const double entry = swatch_side + 4 + metrics.horizontalAdvance(d.name);
        // An entry wider than a whole row still goes at a row's start, since only a row already
        // begun is broken. At width 200 with entries of 90, the first stands at 8; the second
        // would run from 116 to 206, past 192, and opens a new row.
        if (x > margin && x + entry > width - margin) {
            x = margin;
            y += row;
        }
        entries.push_back({QPointF(x, y + (row - swatch_side) / 2), &d});
        x += entry + entry_gap;
    }
    // With nothing visible the legend takes no height at all, and the charts get its room.
    return {entries, entries.empty() ? 0 : y + row + margin};
}

}  // namespace

void paint_picture(QPainter& painter, QRectF area, const QString& title, const chart_scene& scene) {
    painter.save();
    painter.fillRect(area, Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont title_font = QApplication::font();
    title_font.setBold(true);
    // A fiftieth of the height, so 20 pixels on a picture 1000 high, and 12 on one lower than 600.
    title_font.setPixelSize(std::max(12, static_cast<int>(area.height() / 50)));
    painter.setFont(title_font);
    painter.setPen(Qt::black);
    const double title_height = QFontMetricsF(title_font).height() * 2;
    painter.drawText(QRectF(area.left(), area.top(), area.width(), title_height), Qt::AlignCenter, title);

    const QFont font = QApplication::font();
    const QFontMetricsF metrics(font);
    // Laid out before any chart is painted, because its height decides how much is left for them.
    const auto [entries, legend_height] = lay_out_legend(scene.all_series(), area.width(), metrics);
    // The charts share the rest equally: 1000 high with 60 of title and 40 of legend gives three
    // charts 300 each. The 1 guards the division for a scene without charts.
    const double chart_height = (area.height() - title_height - legend_height) / static_cast<double>(std::max<std::size_t>(scene.chart_count(), 1));
    double top = area.top() + title_height;
    for (std::size_t id = 0; id < scene.chart_count(); ++id) {
        const chart_frame frame = frame_chart(scene.content(id), QRectF(area.left(), top, area.width(), chart_height), font, scene.shown_span());
        // Framed anew for this area, with the span now on show. No rings are passed, so the
        // selection stays out of the picture.
        paint_chart(painter, frame, scene.all_series(), id, {}, font);
        top += chart_height;
    }
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    for (const legend_entry& e : entries) {
        // By now top is the foot of the last chart, where the legend begins.
        const QPointF at = e.at + QPointF(area.left(), top);
        // The whole swatch is scaled into the square, whatever its size in pixels.
        painter.drawPixmap(QRectF(at, QSizeF(swatch_side, swatch_side)), e.shown->swatch, QRectF(e.shown->swatch.rect()));
        painter.drawText(QRectF(at.x() + swatch_side + 4, at.y() + swatch_side / 2 - metrics.height() / 2, area.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, e.shown->name);
    }
    painter.restore();
}

QImage picture(const chart_scene& scene, QSize size, const QString& title) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint_picture(painter, QRectF(QPointF(0, 0), QSizeF(size)), title, scene);
    return image;
}

bool write_pdf(const chart_scene& scene, QIODevice& out, QSize size, const QString& title, const QString& creator) {
    QPdfWriter writer(&out);
    // The page is set up in full before the painter begins on it.
    writer.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);  // a point a pixel: the picture's layout, drawn as lines and text
    writer.setCreator(creator);
    writer.setTitle(title);
    QPainter painter;
    // Begun by hand rather than in the constructor, so that a device that can't be written to is
    // reported to the caller.
    if (!painter.begin(&writer)) return false;
    paint_picture(painter, QRectF(QPointF(0, 0), QSizeF(size)), title, scene);
    return painter.end();
}

}  // namespace charts
