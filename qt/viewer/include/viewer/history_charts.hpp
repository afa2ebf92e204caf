// The two charts: air (per slave) above soil (per pod, with the waterings).
#pragma once

#include <QChartView>
#include <QScatterSeries>
#include <QXYSeries>
#include <functional>
#include <map>
#include <vector>

#include "viewer/chart_points.hpp"
#include "viewer/history_records.hpp"

namespace viewer {

class history_charts {
public:
    // Draws into these views; they keep their charts.
    history_charts(QChartView* air_view, QChartView* soil_view);

    // Replaces every series by those of the given records (indices into shown.records).
    void draw(const history_on_show& shown, const std::vector<int>& rows);

    struct drawn_series {
        QXYSeries* series = nullptr;
        std::vector<int> records;  // the record of each point, in point order
    };
    const std::vector<drawn_series>& series() const { return series_; }

    // Rings the points of one record; -1 clears.
    void highlight(int record);

    // Called with the record under the mouse (or -1 when it leaves), and with a clicked record.
    std::function<void(int)> on_hover;
    std::function<void(int)> on_click;

private:
    QChart* new_chart(const QString& title);
    using point_configurations = QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>>;
    void add_series(QChart* chart, QXYSeries* series, const point_group& group, chart_axis role,
                    const point_configurations* configurations = nullptr);
    // The series of one quantity's points, drawn as the table says.
    void add_quantity_series(QChart* chart, const series_points& drawn);
    int record_near(const drawn_series& drawn, QPointF point) const;

    QChartView* air_view_;
    QChartView* soil_view_;
    const history_on_show* shown_ = nullptr;
    std::vector<drawn_series> series_;
    std::map<chart_axis, QAbstractAxis*> y_axes_;
    std::map<chart_axis, std::pair<double, double>> y_ranges_;
    std::map<chart_axis, QScatterSeries*> rings_;
    QChart* air_chart_ = nullptr;  // the one being drawn
    QAbstractAxis* air_x_ = nullptr;
    QAbstractAxis* soil_x_ = nullptr;
};

}  // namespace viewer
