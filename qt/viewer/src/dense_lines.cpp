// SPDX-License-Identifier: GPL-3.0-or-later
// Dense lines (a year of readings: many to each pixel column) written
// straight into a picture of the plot, column by column: what each segment
// crosses of a column is a run of pixels there. Painting them as polylines
// spent a call per pixel in the paint engine; this is a store per pixel.
#include <QImage>
#include <algorithm>
#include <cmath>

#include "chart_painting.hpp"

namespace viewer {

namespace {

class dense_layer {
public:
    dense_layer(QSize pixels, double scale) : image_(pixels, QImage::Format_ARGB32_Premultiplied) {
        image_.setDevicePixelRatio(scale);
        image_.fill(Qt::transparent);
        bits_ = image_.bits();
        stride_ = static_cast<std::size_t>(image_.bytesPerLine());
    }
    QImage& image() { return image_; }

    // One series at a time: its segments mark what each column holds of it,
    // and each column is filled once when it ends, so that a line lighter
    // than opaque is laid once on every pixel it covers.
    void begin_series(QColor colour, int width) {
        colour_ = qPremultiply(colour.rgba());
        opaque_ = qAlpha(colour_) == 255;
        width_ = std::max(1, width);
        spans_.assign(static_cast<std::size_t>(image_.width()), {INFINITY, -INFINITY});
    }
    void end_series() {
        for (std::size_t column = 0; column < spans_.size(); ++column) {
            if (spans_[column].first <= spans_[column].second) fill(static_cast<int>(column), spans_[column].first, spans_[column].second);
        }
    }

    // The segment from `a` to `b`, in the picture's pixels.
    void add_segment(QPointF a, QPointF b) {
        if (b.x() < a.x()) std::swap(a, b);
        const double dx = b.x() - a.x();
        const int first = static_cast<int>(std::floor(a.x())), last = static_cast<int>(std::floor(b.x()));
        for (int column = std::max(first, 0); column <= std::min(last, image_.width() - 1); ++column) {
            // Where the segment enters and leaves this column.
            const double from = std::max(a.x(), static_cast<double>(column)), to = std::min(b.x(), column + 1.0);
            const double y0 = dx > 0 ? a.y() + (b.y() - a.y()) * (from - a.x()) / dx : a.y();
            const double y1 = dx > 0 ? a.y() + (b.y() - a.y()) * (to - a.x()) / dx : b.y();
            auto& [top, bottom] = spans_[static_cast<std::size_t>(column)];
            top = std::min({top, y0, y1});
            bottom = std::max({bottom, y0, y1});
        }
    }

private:
    void fill(int column, double top, double bottom) {
        const int row_first = std::max(0, static_cast<int>(std::floor(top)));
        const int row_last = std::min(image_.height() - 1, static_cast<int>(std::floor(bottom)) + width_ - 1);
        const int column_last = std::min(image_.width() - 1, column + width_ - 1);
        for (int row = row_first; row <= row_last; ++row) {
            auto* line = reinterpret_cast<QRgb*>(bits_ + static_cast<std::size_t>(row) * stride_);
            for (int c = column; c <= column_last; ++c) {
                QRgb& pixel = line[c];
                if (opaque_) {
                    pixel = colour_;
                    continue;
                }
                // Source over a pixel already premultiplied.
                const int keep = 255 - qAlpha(colour_);
                const auto part = [keep](int src, int dst) { return src + (dst * keep + 127) / 255; };
                pixel = qRgba(part(qRed(colour_), qRed(pixel)), part(qGreen(colour_), qGreen(pixel)), part(qBlue(colour_), qBlue(pixel)),
                              part(qAlpha(colour_), qAlpha(pixel)));
            }
        }
    }

    QImage image_;
    uchar* bits_;
    std::size_t stride_;
    std::vector<std::pair<double, double>> spans_;  // of each column: the top and bottom of the series there
    QRgb colour_ = 0;
    bool opaque_ = true;
    int width_ = 1;
};

}  // namespace

void paint_dense_lines(QPainter& painter, const chart_frame& f, const std::vector<drawn_series>& series, chart_id chart, double scale) {
    const bool any = std::any_of(series.begin(), series.end(), [&](const drawn_series& d) { return d.chart() == chart && d.visible && d.dense; });
    if (!any || f.plot.width() < 1 || f.plot.height() < 1) return;
    const QSize pixels(static_cast<int>(std::ceil(f.plot.width() * scale)), static_cast<int>(std::ceil(f.plot.height() * scale)));
    dense_layer layer(pixels, scale);
    // In the picture's pixels: from the plot's top left, `scale` to a point.
    const auto in_layer = [&](QPointF at) { return (at - f.plot.topLeft()) * scale; };
    std::vector<std::pair<const drawn_series*, QPointF>> alone;  // points between two gaps: a dot each
    for (const drawn_series& drawn : series) {
        if (drawn.chart() != chart || !drawn.visible || !drawn.dense) continue;
        const point_placer place(f, drawn);
        if (!place.valid()) continue;
        layer.begin_series(drawn.look.line.color(), static_cast<int>(std::lround(drawn.look.line.widthF() * scale)));
        const std::vector<chart_point> points = points_to_draw(drawn.points, f.shown.low, f.shown.high, pixels.width());
        for (const auto run : line_runs(points, drawn.gaps)) {
            if (run.size() == 1) alone.emplace_back(&drawn, place(run[0]));
            for (std::size_t k = 1; k < run.size(); ++k) layer.add_segment(in_layer(place(run[k - 1])), in_layer(place(run[k])));
        }
        layer.end_series();
    }
    painter.drawImage(f.plot.topLeft(), layer.image());
    for (const auto& [drawn, at] : alone) paint_marker(painter, drawn->look.marker, at, INFINITY);
}

}  // namespace viewer
