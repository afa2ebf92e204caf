// SPDX-License-Identifier: GPL-3.0-or-later
// Dense lines (a year of readings: many to each pixel column) written
// straight into a picture of the plot, column by column: what each segment
// crosses of a column is a run of pixels there. Painting them as polylines
// spent a call per pixel in the paint engine; this fills a stretch of memory
// per column.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

#include "chart_painting.hpp"

namespace charts {

namespace {

// The plot's pixels kept column by column, so that the run a segment covers
// in a column is one stretch of memory; turned into a picture once at the end.
class dense_layer {
public:
    explicit dense_layer(QSize pixels)
        : width_(static_cast<std::size_t>(pixels.width())), height_(static_cast<std::size_t>(pixels.height())),
          columns_(width_ * height_, 0) {}

    // One series at a time: its segments mark what each column holds of it,
    // and each column is filled once when it ends, so that a line lighter
    // than opaque is laid once on every pixel it covers.
    void begin_series(QColor colour, int width) {
        colour_ = qPremultiply(colour.rgba());
        pen_width_ = static_cast<std::size_t>(std::max(1, width));
        spans_.assign(width_, {INFINITY, -INFINITY});
    }
    void end_series() {
        for (std::size_t column = 0; column < width_; ++column) {
            const auto [top, bottom] = spans_[column];
            if (top > bottom) continue;
            const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(top)));
            const auto last = std::min(height_ - 1, static_cast<std::size_t>(std::max(0.0, std::floor(bottom))) + pen_width_ - 1);
            if (first > last) continue;
            for (std::size_t c = column; c < std::min(width_, column + pen_width_); ++c) fill(c, first, last);
        }
    }

    // The segment from `a` to `b`, in the picture's pixels.
    void add_segment(QPointF a, QPointF b) {
        if (b.x() < a.x()) std::swap(a, b);
        const double dx = b.x() - a.x();
        const double slope = dx > 0 ? (b.y() - a.y()) / dx : 0;
        const auto first = static_cast<long long>(std::floor(a.x())), last = static_cast<long long>(std::floor(b.x()));
        for (long long column = std::max(first, 0LL); column <= std::min(last, static_cast<long long>(width_) - 1); ++column) {
            // Where the segment enters and leaves this column.
            const double from = std::max(a.x(), static_cast<double>(column)), to = std::min(b.x(), static_cast<double>(column) + 1);
            const double y0 = dx > 0 ? a.y() + slope * (from - a.x()) : a.y();
            const double y1 = dx > 0 ? a.y() + slope * (to - a.x()) : b.y();
            auto& [top, bottom] = spans_[static_cast<std::size_t>(column)];
            top = std::min({top, y0, y1});
            bottom = std::max({bottom, y0, y1});
        }
    }

    // The layer as a picture of the plot at `scale`.
    QImage picture(double scale) const {
        QImage image(static_cast<int>(width_), static_cast<int>(height_), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        // Tile by tile, so that the columns read and the rows written stay in the cache.
        constexpr std::size_t tile = 16;
        uchar* const bits = image.bits();
        const auto stride = static_cast<std::size_t>(image.bytesPerLine());
        for (std::size_t top = 0; top < height_; top += tile) {
            for (std::size_t left = 0; left < width_; left += tile) {
                for (std::size_t row = top; row < std::min(top + tile, height_); ++row) {
                    auto* line = reinterpret_cast<QRgb*>(bits + row * stride);
                    for (std::size_t column = left; column < std::min(left + tile, width_); ++column) {
                        line[column] = columns_[column * height_ + row];
                    }
                }
            }
        }
        return image;
    }

private:
    void fill(std::size_t column, std::size_t first, std::size_t last) {
        QRgb* const begin = columns_.data() + column * height_ + first;
        QRgb* const end = columns_.data() + column * height_ + last + 1;
        if (qAlpha(colour_) == 255) {
            std::fill(begin, end, colour_);
            return;
        }
        // Source over pixels already premultiplied.
        const int keep = 255 - qAlpha(colour_);
        const auto part = [keep](int src, int dst) { return src + (dst * keep + 127) / 255; };
        for (QRgb* pixel = begin; pixel != end; ++pixel) {
            *pixel = qRgba(part(qRed(colour_), qRed(*pixel)), part(qGreen(colour_), qGreen(*pixel)), part(qBlue(colour_), qBlue(*pixel)),
                           part(qAlpha(colour_), qAlpha(*pixel)));
        }
    }

    std::size_t width_, height_;
    std::vector<QRgb> columns_;  // column by column, each from the top
    std::vector<std::pair<double, double>> spans_;  // of each column: the top and bottom of the series there
    QRgb colour_ = 0;
    std::size_t pen_width_ = 1;
};

}  // namespace

void paint_dense_lines(QPainter& painter, const chart_frame& f, const std::vector<series>& all, std::size_t chart, double scale) {
    const bool any = std::any_of(all.begin(), all.end(), [&](const series& d) { return d.chart == chart && d.visible && d.dense; });
    if (!any || f.plot.width() < 1 || f.plot.height() < 1) return;
    const QSize pixels(static_cast<int>(std::ceil(f.plot.width() * scale)), static_cast<int>(std::ceil(f.plot.height() * scale)));
    dense_layer layer(pixels);
    // In the picture's pixels: from the plot's top left, `scale` to a point.
    const auto in_layer = [&](QPointF at) { return (at - f.plot.topLeft()) * scale; };
    std::vector<std::pair<const series*, QPointF>> alone;  // points between two gaps: a dot each
    for (const series& drawn : all) {
        if (drawn.chart != chart || !drawn.visible || !drawn.dense) continue;
        const point_placer place(f, drawn);
        if (!place.valid()) continue;
        layer.begin_series(drawn.look.line.color(), static_cast<int>(std::lround(drawn.look.line.widthF() * scale)));
        const std::vector<chart_point> points = points_to_draw(drawn.points, drawn.extremes, f.shown.low, f.shown.high, pixels.width());
        for (const auto run : line_runs(points, drawn.gaps)) {
            if (run.size() == 1) alone.emplace_back(&drawn, place(run[0]));
            for (std::size_t k = 1; k < run.size(); ++k) layer.add_segment(in_layer(place(run[k - 1])), in_layer(place(run[k])));
        }
        layer.end_series();
    }
    painter.drawImage(f.plot.topLeft(), layer.picture(scale));
    for (const auto& [drawn, at] : alone) paint_marker(painter, drawn->look.marker, at, INFINITY);
}

}  // namespace charts
