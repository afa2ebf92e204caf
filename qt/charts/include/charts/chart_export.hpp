// SPDX-License-Identifier: GPL-3.0-or-later
// A scene as a picture or a PDF page: a title, every chart as on show, and
// below them the legend of the series on show, so that each colour is named.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

#include "charts/chart_scene.hpp"

class QIODevice;

namespace charts {

// The charts under `title` with the legend below them, without the
// selection's rings: painted into `area`.
void paint_picture(QPainter& painter, QRectF area, const QString& title, const chart_scene& scene);
QImage picture(const chart_scene& scene, QSize size, const QString& title);
// The same as a PDF page of `size` points, written to `out` by `creator`; false when it could not be.
bool write_pdf(const chart_scene& scene, QIODevice& out, QSize size, const QString& title, const QString& creator);

}  // namespace charts
