// SPDX-License-Identifier: GPL-3.0-or-later
// One chart on screen, laid out when its size, span or contents change.
#include "charts/chart_view.hpp"

#include <QPaintEvent>
#include <QPainter>

#include "chart_painting.hpp"
#include "charts/chart_scene.hpp"

namespace charts {

// Two things are kept between paints: the laid-out frame and a picture of the chart in device
// pixels. A new chart, changed() or a resize drops both, content_changed() on its own only the
// picture, and the next paint or query rebuilds what is missing. The pointer is painted over the
// picture at each paint and is no part of it. The scene is held by plain pointer and must stay
// alive while it is shown.
chart_view::chart_view(QWidget* parent) : QWidget(parent), labels_(std::make_unique<label_cache>()) {
    // Qt no longer clears the background first, so paintEvent has to cover the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Clicked or tabbed to, it takes the keys that zoom and pan.
    setFocusPolicy(Qt::StrongFocus);
}

chart_view::~chart_view() = default;

void chart_view::show_chart(const chart_scene* scene, std::size_t chart) {
    scene_ = scene;
    chart_ = chart;
    changed();
}

void chart_view::changed() {
    frame_.reset();
    content_changed();
}

void chart_view::content_changed() {
    picture_stale_ = true;
    update();
}

// The reference is to the kept frame, so it must not be held across changed() or a resize.
const chart_frame& chart_view::frame() const {
    if (!frame_) {
        static const chart_content nothing;
        const chart_content& content = scene_ != nullptr ? scene_->content(chart_) : nothing;
        const chart_span shown = scene_ != nullptr ? scene_->shown_span() : chart_span{0, 1};
        frame_ = frame_chart(content, QRectF(rect()), font(), shown);
    }
    return *frame_;
}

std::optional<QPointF> chart_view::position_of(std::size_t axis, double x, double y) const {
    return frame().position(axis, x, y);
}

void chart_view::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (scene_ == nullptr) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    const double scale = devicePixelRatioF();
    // Rounded to whole device pixels: 301 points at a scale of 1.5 are 451.5, so 452 pixels.
    const QSize pixels = (QSizeF(size()) * scale).toSize();
    if (picture_stale_ || picture_.size() != pixels) {
        if (picture_.size() != pixels) {
            picture_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            picture_.setDevicePixelRatio(scale);
        }
        QPainter on_picture(&picture_);
        on_picture.setFont(font());
        paint_chart(on_picture, frame(), scene_->all_series(), chart_, scene_->rings(), font(), labels_.get());
        picture_stale_ = false;
    }
    painter.drawImage(QPointF(0, 0), picture_);
    paint_pointer(painter, frame(), scene_->pointer(), chart_);
}

void chart_view::resizeEvent(QResizeEvent*) {
    frame_.reset();
    picture_stale_ = true;
}

}  // namespace charts
