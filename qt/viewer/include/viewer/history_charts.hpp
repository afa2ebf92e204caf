// SPDX-License-Identifier: GPL-3.0-or-later
// The two charts: air (per slave) above soil (per pod, with the waterings),
// sharing one time axis that the wheel zooms, a drag pans and a double-click resets.
#pragma once

#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QPixmap>
#include <QScatterSeries>
#include <QXYSeries>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "viewer/chart_points.hpp"
#include "viewer/history_records.hpp"

namespace viewer {

class history_charts {
public:
    // Draws into these views; they keep their charts.
    history_charts(QChartView* air_view, QChartView* soil_view);
    ~history_charts();

    // Replaces every series by those of the given records (indices into
    // shown.records), over the whole time span.
    void draw(const history_on_show& shown, const std::vector<int>& rows);
    // Brings the charts drawn last to the given records, as readings come:
    // the series keep their objects, look and visibility and take their new
    // points; the span follows the whole span while that is shown, and
    // otherwise stays where the user zoomed or panned it (cut to the new whole
    // span). Records that make other series, or series that change their look
    // with their number of points (markers, dense, labels), are drawn anew,
    // keeping the span the same way. True when drawn anew: a legend needs filling.
    bool update(const history_on_show& shown, const std::vector<int>& rows);

    struct drawn_series {
        // Its name, pen, axes and visibility. A dense line's points are not
        // handed to it: the charts draw those themselves (see is_dense).
        QXYSeries* series = nullptr;
        std::vector<chart_point> points;  // in x order, each with its record
        std::vector<double> gaps;         // where its line breaks (see line_runs)
        QPixmap swatch;                   // its line or marker, for a legend
        bool dense = false;
    };
    const std::vector<drawn_series>& series() const { return series_; }

    // Rings the points of one record; -1 clears.
    void highlight(int record);

    // The time (or record) span on show in both charts, and the whole span of what is drawn.
    struct span {
        double low = 0, high = 0;
        friend bool operator==(const span&, const span&) = default;
    };
    span shown_span() const { return shown_span_; }
    span whole_span() const { return whole_span_; }
    // Narrows (factor < 1) or widens the span about `centre`; never beyond
    // the whole span, nor narrower than the shortest time span or a few records.
    void zoom(double factor, double centre);
    // Moves the span by `by`, within the whole span.
    void pan(double by);
    void show_whole_span();
    // Shows `s`, moved and cut to lie within the whole span.
    void show_span(span s);
    // The narrowest time span zoomed to; the whole span is at least that
    // wide, so that a lone point shows that much around it. Logs of days
    // want minutes; a live watch's readings come seconds apart. Takes effect
    // at the next draw.
    void set_shortest_time_span(double ms) { shortest_time_span_ = ms; }

    // Both charts at `size` in pixels, under `title`, without the selection's rings.
    QImage picture(QSize size, const QString& title);

    // Called with the record under the mouse (or -1 when it leaves), and with a clicked record.
    std::function<void(int)> on_hover;
    std::function<void(int)> on_click;

private:
    class mouse_handler;
    class dense_lines;
    QChart* new_chart(const QString& title);
    using point_configurations = QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>>;
    void add_series(QChart* chart, QXYSeries* series, const series_points& drawn, QPixmap swatch);
    // Hover and click on `series` name the records of series_[index].
    void connect_mouse(QXYSeries* series, std::size_t index);
    // series_[index], a line drawn by Qt Charts, broken at its gaps, a point
    // alone between two gaps marked.
    void break_at_gaps(std::size_t index);
    void widen_y_range(chart_axis role, const std::vector<chart_point>& points);
    void set_whole_span(const charted_points& points);
    // The series of one quantity's points, drawn as the table says.
    void add_quantity_series(QChart* chart, const series_points& drawn);
    void set_y_ranges();
    // The rings of the selection, made when a record is first selected: a
    // series each, which costs its layout and its paint for every draw.
    void add_rings();
    // Tick labels for the width of the plots, axis titles for their height.
    void fit_labels();
    int record_near(const drawn_series& drawn, QPointF point) const;
    // The record of a point of a dense line of `chart` that passes within a
    // few pixels of `at` (in the chart's coordinates), or -1.
    int dense_record_at(const QChart* chart, QPointF at) const;

    QChartView* air_view_;
    QChartView* soil_view_;
    std::unique_ptr<mouse_handler> mouse_;
    const history_on_show* shown_ = nullptr;
    bool dated_ = false;
    std::vector<drawn_series> series_;
    // What each series' look depends on, in the order of series_: the same
    // looks take new points in place.
    struct series_look {
        const charted_quantity* quantity;
        int unit;
        bool markers, dense, labelled;
        friend bool operator==(const series_look&, const series_look&) = default;
    };
    static series_look look_of_series(const series_points& drawn);
    std::vector<series_look> looks_;
    std::vector<std::vector<QLineSeries*>> pieces_;  // of each line broken at its gaps, after its first run
    std::map<QChart*, dense_lines*> dense_lines_;
    std::map<chart_axis, QAbstractAxis*> y_axes_;
    std::map<chart_axis, std::pair<double, double>> y_ranges_;
    std::map<chart_axis, QScatterSeries*> rings_;
    QChart* air_chart_ = nullptr;  // the ones drawn last
    QChart* soil_chart_ = nullptr;
    QAbstractAxis* air_x_ = nullptr;
    QAbstractAxis* soil_x_ = nullptr;
    span whole_span_, shown_span_;
    double shortest_time_span_ = 10 * 60'000.0;
    int tick_room_ = 0;  // the most tick labels the plots' width had room for
};

}  // namespace viewer
