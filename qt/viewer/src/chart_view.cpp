// SPDX-License-Identifier: GPL-3.0-or-later
// One history chart on screen, laid out when its size, span or contents change.
#include "viewer/chart_view.hpp"

#include <QPaintEvent>
#include <QPainter>

#include "chart_painting.hpp"
#include "viewer/history_charts.hpp"

namespace viewer {

// Shows one chart of a history_charts it points to but doesn't own, so that object must outlive
// its use here. The layout is built on demand by frame() and kept until changed() or a resize
// drops it; painting and position_of share it, so both agree on where points stand. Whoever alters
// the charts' contents or span must call changed().
chart_view::chart_view(QWidget* parent) : QWidget(parent), labels_(std::make_unique<label_cache>()) {
    // Qt then leaves the background unpainted, so paintEvent has to cover the whole widget, even
    // without charts.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

chart_view::~chart_view() = default;

void chart_view::show_chart(const history_charts* charts, chart_id id) {
    charts_ = charts;
    id_ = id;
    changed();
}

void chart_view::changed() {
    frame_.reset();
    update();
}

const chart_frame& chart_view::frame() const {
    if (!frame_) {
        static const chart_content nothing;
        const chart_content& content = charts_ != nullptr ? charts_->content(id_) : nothing;
        // A span of 0 to 1 keeps the width above zero.
        const chart_span shown = charts_ != nullptr ? charts_->shown_span() : chart_span{0, 1};
        frame_ = frame_chart(content, QRectF(rect()), font(), shown);
    }
    return *frame_;
}

std::optional<QPointF> chart_view::position_of(chart_axis axis, double x, double y) const {
    return frame().position(axis, x, y);
}

void chart_view::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (charts_ == nullptr) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    paint_chart(painter, frame(), *charts_, id_, font(), true, labels_.get());
}

// Needs no update(), as Qt sends a paint event after a resize.
void chart_view::resizeEvent(QResizeEvent*) { frame_.reset(); }

}  // namespace viewer
