// SPDX-License-Identifier: GPL-3.0-or-later
// One of the history charts on screen: it lays its chart out for its size and
// paints it; history_charts tells it what to paint and handles its mouse.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "viewer/chart_frame.hpp"

namespace viewer {

class history_charts;
class label_cache;

class chart_view final : public QWidget {
public:
    explicit chart_view(QWidget* parent = nullptr);
    ~chart_view() override;

    // Called by history_charts: the chart it paints here.
    void show_chart(const history_charts* charts, chart_id id);
    chart_id id() const { return id_; }
    // Laid out anew at the next paint: what it shows or its span changed.
    void changed();

    // Its chart laid out for its present size: where its parts and values stand.
    const chart_frame& frame() const;
    // Where a value of `axis` stands in the widget; nothing for an axis the chart lacks.
    std::optional<QPointF> position_of(chart_axis axis, double x, double y) const;

    QSize sizeHint() const override { return {600, 260}; }
    QSize minimumSizeHint() const override { return {240, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const history_charts* charts_ = nullptr;
    chart_id id_ = chart_id::air;
    mutable std::optional<chart_frame> frame_;
    std::unique_ptr<label_cache> labels_;
};

}  // namespace viewer
