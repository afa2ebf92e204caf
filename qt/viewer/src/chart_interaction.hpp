// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse on the charts' views. Private to the viewer library.
#pragma once

#include <QObject>
#include <QPointF>
#include <optional>

#include "viewer/history_charts.hpp"

namespace viewer {

class chart_interaction final : public QObject {
public:
    explicit chart_interaction(history_charts& charts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double x_under(const chart_view& view, QPointF pos) const;
    void hover(const chart_view& view, QPointF pos);
    void hover_record(int record);

    history_charts& charts_;
    std::optional<QPointF> pressed_at_;
    bool panning_ = false;
    int hovered_ = -1;  // the record under the mouse
};

}  // namespace viewer
