// SPDX-License-Identifier: GPL-3.0-or-later
// How each series looks: its pen, its markers drawn once as pictures, its
// legend's swatch.
#include "series_look.hpp"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace charts {

namespace {

QPen line_pen(QColor colour, Qt::PenStyle style, double width, bool dense) {
    if (dense) {
        style = Qt::SolidLine;
        width = std::min(width, 1.0);
    }
    QPen pen(colour, width, style);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::BevelJoin);
    return pen;
}

QImage blank_image(double side, double scale) {
    const int pixels = static_cast<int>(std::ceil(side * scale));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

// A dot `radius` wide, ringed in white when `ringed`, so that dots that
// overlap stay apart.
QImage dot_image(QColor colour, double radius, bool ringed, double scale) {
    QImage image = blank_image(2 * radius + 2, scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(ringed ? QPen(Qt::white, 1) : QPen(Qt::NoPen));
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(radius + 1, radius + 1), radius, radius);
    return image;
}

// Stars or triangles, `size` pixels wide.
QImage marker_image(series_shape shape, QColor colour, double size, double scale) {
    QImage image = blank_image(size, scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(130), 1));
    painter.setBrush(colour);
    const double r = size / 2.0 - 0.75, c = size / 2.0;
    QPolygonF outline;
    const int corners = shape == series_shape::triangles ? 3 : 10;
    for (int k = 0; k < corners; ++k) {
        const double angle = -M_PI / 2 + 2 * M_PI * k / corners;
        const double reach = shape == series_shape::stars && k % 2 == 1 ? r * 0.42 : r;
        outline << QPointF(c + reach * std::cos(angle), c + reach * std::sin(angle) + (shape == series_shape::triangles ? r * 0.2 : 0));
    }
    painter.drawPolygon(outline);
    return image;
}

// A line's dots: a little wider than the line, small enough that a dozen
// lines close together each show their own.
double line_dot_radius(const QPen& line) { return std::max(3.0, 1.25 * line.widthF()); }

QSizeF size_of(const QImage& image) { return image.deviceIndependentSize(); }

}  // namespace

void paint_marker(QPainter& painter, const QImage& marker, QPointF at, double largest) {
    const QSizeF natural = size_of(marker);
    if (natural.width() <= largest) {
        // At its own size, on whole pixels: copied, not scaled.
        painter.drawImage(QPointF(std::round(at.x() - natural.width() / 2), std::round(at.y() - natural.height() / 2)), marker);
        return;
    }
    painter.drawImage(QRectF(at.x() - largest / 2, at.y() - largest / 2, largest, largest), marker);
}

bool is_line(const series_style& style) { return style.shape == series_shape::line; }

bool shows_markers(const series_style& style, std::size_t points) { return !is_line(style) || points <= few_points; }

bool is_dense(const series_style& style, std::size_t points) { return is_line(style) && points > dense_points; }

series_look look_of_series(const series_style& style, std::size_t points, double scale) {
    series_look look;
    look.labelled = style.labelled;
    look.every_point_marked = shows_markers(style, points);
    switch (style.shape) {
        case series_shape::line:
            look.line = line_pen(style.colour, style.pen, style.size, is_dense(style, points));
            look.colour = look.line.color();
            look.colour.setAlpha(255);
            look.marker = dot_image(look.colour, line_dot_radius(look.line), true, scale);
            break;
        case series_shape::dots:
            look.colour = style.colour;
            look.marker = dot_image(look.colour, style.size, false, scale);
            break;
        case series_shape::triangles:
        case series_shape::stars:
            look.colour = style.colour;
            look.marker = marker_image(style.shape, look.colour, style.size, scale);
            break;
    }
    return look;
}

QPixmap swatch_of(const series_look& look, const series_style& style, double scale) {
    constexpr int side = 16;
    QPixmap pixmap(static_cast<int>(side * scale), static_cast<int>(side * scale));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.line.style() == Qt::NoPen) {
        // Markers as the chart paints them, as large as the swatch allows.
        const QImage marker = style.shape == series_shape::dots ? dot_image(look.colour, 5.5, false, scale)
                                                               : marker_image(style.shape, look.colour, side - 2, scale);
        painter.drawImage(QRectF(QPointF(side / 2.0, side / 2.0) - QPointF(size_of(marker).width(), size_of(marker).height()) / 2,
                                 size_of(marker)),
                          marker);
        return pixmap;
    }
    // The line as drawn when it is not dense, with its style; a dot when its points are marked.
    QPen pen = line_pen(style.colour, style.pen, style.size, false);
    pen.setWidthF(std::max(pen.widthF(), 1.5));
    painter.setPen(pen);
    painter.drawLine(QPointF(0, side / 2.0), QPointF(side, side / 2.0));
    if (look.every_point_marked) paint_marker(painter, look.marker, QPointF(side / 2.0, side / 2.0), side);
    return pixmap;
}

}  // namespace charts
