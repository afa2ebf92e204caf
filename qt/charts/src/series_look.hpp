// SPDX-License-Identifier: GPL-3.0-or-later
// How each series looks, worked out once for the many paints of it. Private
// to the chart library.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointF>

#include "charts/series.hpp"

namespace charts {

// The look of a series of `points` points of `style` at a screen's `scale`
// (its pixels per unit), and its legend's swatch.
series_look look_of_series(const series_style& style, std::size_t points, double scale);
QPixmap swatch_of(const series_look& look, const series_style& style, double scale);

// `marker` centred at `at`, no wider than `largest`.
void paint_marker(QPainter& painter, const QImage& marker, QPointF at, double largest);

}  // namespace charts
