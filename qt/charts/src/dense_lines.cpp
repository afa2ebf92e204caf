// SPDX-License-Identifier: GPL-3.0-or-later
// Dense lines (a year of readings: many to each pixel column) written
// straight into a picture of the plot, column by column: what each segment
// crosses of a column is a run of pixels there. Painting them as polylines
// spent a call per pixel in the paint engine; this fills a stretch of memory
// per column. Where a line has more points than pixels and an hour or a day
// is a few pixels wide, its hours' or days' lowest to highest are filled as a
// light band, and their means joined over it.
#include <QImage>
#include <QColor>
#include <algorithm>
#include <cmath>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "chart_painting.hpp"

namespace charts {

namespace {

// The plot's pixels kept column by column, so that the run a segment covers
// in a column is one stretch of memory; turned into a picture once at the end.
class dense_layer {
public:
    // Its memory is kept for the next paint (of either chart): a frame would
    // otherwise spend more on the pages of a fresh picture than on painting it.
    explicit dense_layer(QSize pixels)
        : width_(static_cast<std::size_t>(pixels.width())), height_(static_cast<std::size_t>(pixels.height())),
          columns_(kept_columns()), picture_bits_(kept_picture()) {
        columns_.assign(width_ * height_, 0);
        picture_bits_.resize(width_ * height_);
    }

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
            // Cut toward zero once not below it: floored.
            const auto first = static_cast<std::size_t>(std::max(0.0, top));
            const auto last = std::min(height_ - 1, static_cast<std::size_t>(std::max(0.0, bottom)) + pen_width_ - 1);
            if (first > last) continue;
            for (std::size_t c = column; c < std::min(width_, column + pen_width_); ++c) fill(c, first, last);
        }
    }

    // What stands from column `left` to `right` and from `top` to `bottom`,
    // in the picture's pixels.
    void add_box(double left, double right, double top, double bottom) {
        const auto first = static_cast<long long>(std::floor(left));
        const auto last = static_cast<long long>(std::ceil(right)) - 1;
        for (long long column = std::max(first, 0LL); column <= std::min(last, static_cast<long long>(width_) - 1); ++column) {
            auto& [low, high] = spans_[static_cast<std::size_t>(column)];
            low = std::min(low, top);
            high = std::max(high, bottom);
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

    // The layer as a picture of the plot at `scale`, in the layer's own
    // memory: painted before the next layer is made.
    QImage picture(double scale) {
        // Tile by tile, so that the columns read and the rows written stay in the cache.
        constexpr std::size_t tile = 16;
        for (std::size_t top = 0; top < height_; top += tile) {
            for (std::size_t left = 0; left < width_; left += tile) {
                const std::size_t bottom = std::min(top + tile, height_), right = std::min(left + tile, width_);
                std::size_t row = top;
#ifdef __SSE2__
                // Four columns of four rows at a time, turned into four rows.
                for (; row + 4 <= bottom; row += 4) {
                    std::size_t column = left;
                    for (; column + 4 <= right; column += 4) {
                        const auto in = [&](std::size_t c) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&columns_[c * height_ + row])); };
                        const __m128i c0 = in(column), c1 = in(column + 1), c2 = in(column + 2), c3 = in(column + 3);
                        const __m128i low01 = _mm_unpacklo_epi32(c0, c1), low23 = _mm_unpacklo_epi32(c2, c3);
                        const __m128i high01 = _mm_unpackhi_epi32(c0, c1), high23 = _mm_unpackhi_epi32(c2, c3);
                        const auto out = [&](std::size_t r, __m128i pixels) {
                            _mm_storeu_si128(reinterpret_cast<__m128i*>(&picture_bits_[r * width_ + column]), pixels);
                        };
                        out(row, _mm_unpacklo_epi64(low01, low23));
                        out(row + 1, _mm_unpackhi_epi64(low01, low23));
                        out(row + 2, _mm_unpacklo_epi64(high01, high23));
                        out(row + 3, _mm_unpackhi_epi64(high01, high23));
                    }
                    for (std::size_t r = row; r < row + 4; ++r) {
                        for (std::size_t c = column; c < right; ++c) picture_bits_[r * width_ + c] = columns_[c * height_ + r];
                    }
                }
#endif
                for (; row < bottom; ++row) {
                    QRgb* const line = picture_bits_.data() + row * width_;
                    for (std::size_t column = left; column < right; ++column) line[column] = columns_[column * height_ + row];
                }
            }
        }
        QImage image(reinterpret_cast<const uchar*>(picture_bits_.data()), static_cast<int>(width_), static_cast<int>(height_),
                     static_cast<qsizetype>(width_ * sizeof(QRgb)), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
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
        // Source over pixels already premultiplied: a light band covers much
        // of the plot. Each channel kept is times `keep` / 255, rounded.
        const auto keep = static_cast<unsigned>(255 - qAlpha(colour_));
        QRgb* pixel = begin;
#ifdef __SSE2__
        // Four pixels at a time, each channel in 16 bits.
        const __m128i zero = _mm_setzero_si128(), keep16 = _mm_set1_epi16(static_cast<short>(keep)), half = _mm_set1_epi16(128);
        const __m128i source = _mm_set1_epi32(static_cast<int>(colour_));
        const auto kept = [&](__m128i channels) {
            const __m128i t = _mm_add_epi16(_mm_mullo_epi16(channels, keep16), half);
            return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
        };
        for (; end - pixel >= 4; pixel += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
            const __m128i blended = _mm_packus_epi16(kept(_mm_unpacklo_epi8(four, zero)), kept(_mm_unpackhi_epi8(four, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), _mm_add_epi8(blended, source));
        }
#endif
        // The rest two channels at a time, each in 16 bits, rounded alike.
        for (; pixel != end; ++pixel) {
            QRgb low = (*pixel & 0xff00ff) * keep + 0x800080;
            low = ((low + ((low >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
            QRgb high = ((*pixel >> 8) & 0xff00ff) * keep + 0x800080;
            high = (high + ((high >> 8) & 0xff00ff)) & 0xff00ff00;
            *pixel = colour_ + (low | high);
        }
    }

    static std::vector<QRgb>& kept_columns() {
        thread_local std::vector<QRgb> kept;
        return kept;
    }
    static std::vector<QRgb>& kept_picture() {
        thread_local std::vector<QRgb> kept;
        return kept;
    }

    std::size_t width_, height_;
    std::vector<QRgb>& columns_;  // column by column, each from the top
    std::vector<QRgb>& picture_bits_;  // row by row
    std::vector<std::pair<double, double>> spans_;  // of each column: the top and bottom of the series there
    QRgb colour_ = 0;
    std::size_t pen_width_ = 1;
};

// The buckets of `level` in the frame's span: a light band from each one's
// lowest to its highest, and a line through their means, which breaks at the
// series' gaps. The means of the buckets beyond each edge lead the line there.
template <typename Place, typename InLayer>
void paint_band(dense_layer& layer, const band_level& level, const series& drawn, const Place& place, const InLayer& in_layer, int width) {
    const chart_frame& f = place.frame();
    const auto& buckets = level.buckets;
    const auto first = std::lower_bound(buckets.begin(), buckets.end(), f.shown.low, [](const band_bucket& b, double x) { return b.end <= x; });
    const auto end = std::upper_bound(first, buckets.end(), f.shown.high, [](double x, const band_bucket& b) { return x < b.start; });
    QColor light = drawn.look.line.color();
    light.setAlpha(light.alpha() * 60 / 255);
    layer.begin_series(light, 1);
    for (auto b = first; b != end; ++b) {
        const QPointF high = in_layer(place({b->start, b->high, 0})), low = in_layer(place({b->end, b->low, 0}));
        layer.add_box(high.x(), low.x(), high.y(), low.y());
    }
    layer.end_series();
    std::vector<chart_point> means;
    means.reserve(static_cast<std::size_t>(end - first) + 2);
    for (auto b = first == buckets.begin() ? first : first - 1; b != end && b != buckets.end(); ++b) means.push_back({(b->start + b->end) / 2, b->mean, 0});
    if (end != buckets.end()) means.push_back({(end->start + end->end) / 2, end->mean, 0});
    layer.begin_series(drawn.look.line.color(), width);
    for (const auto run : line_runs(means, drawn.gaps)) {
        for (std::size_t k = 1; k < run.size(); ++k) layer.add_segment(in_layer(place(run[k - 1])), in_layer(place(run[k])));
    }
    layer.end_series();
}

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
        const int width = static_cast<int>(std::lround(drawn.look.line.widthF() * scale));
        const auto by_x = [](const chart_point& p, double x) { return p.x < x; };
        const auto first = std::lower_bound(drawn.points.begin(), drawn.points.end(), f.shown.low, by_x);
        const auto end = std::upper_bound(first, drawn.points.end(), f.shown.high, [](double x, const chart_point& p) { return x < p.x; });
        const band_level* level = band_level_for(drawn.bands, static_cast<std::size_t>(end - first), f.shown.low, f.shown.high, pixels.width());
        if (level != nullptr) {
            paint_band(layer, *level, drawn, place, in_layer, width);
            continue;
        }
        layer.begin_series(drawn.look.line.color(), width);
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
