// SPDX-License-Identifier: GPL-3.0-or-later
// One chart of a scene on screen: it lays its chart out for its size and
// paints it, keeping the picture while only what the pointer marks changes;
// chart_set tells it what to paint and handles its mouse and keys.
#pragma once

#include <QImage>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>

#include "charts/chart_frame.hpp"

namespace charts {

class chart_scene;
class label_cache;

class chart_view final : public QWidget {
public:
    explicit chart_view(QWidget* parent = nullptr);
    ~chart_view() override;

    // Called by chart_set: the chart of `scene` it paints here.
    void show_chart(const chart_scene* scene, std::size_t chart);
    std::size_t chart() const { return chart_; }
    // Laid out anew at the next paint: what it shows or its span changed.
    void changed();
    // Painted anew at the next paint: how its series look changed.
    void content_changed();

    // Its chart laid out for its present size: where its parts and values stand.
    const chart_frame& frame() const;
    // Where a value of `axis` stands in the widget; nothing for an axis the chart lacks.
    std::optional<QPointF> position_of(std::size_t axis, double x, double y) const;

    QSize sizeHint() const override { return {600, 260}; }
    QSize minimumSizeHint() const override { return {240, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const chart_scene* scene_ = nullptr;
    std::size_t chart_ = 0;
    mutable std::optional<chart_frame> frame_;
    std::unique_ptr<label_cache> labels_;
    QImage picture_;  // the chart as last painted, under what the pointer marks
    bool picture_stale_ = true;
};

}  // namespace charts
