// SPDX-License-Identifier: GPL-3.0-or-later
// The two charts: air (per slave) above soil (per pod, with the waterings and
// the lanes of failures and lockouts), sharing one time axis that the wheel
// zooms, a drag pans and a double-click resets. Painted by the charts
// themselves (chart_view), on screen and into exported pictures alike.
#pragma once

#include <QColor>
#include <QImage>
#include <QPen>
#include <QPixmap>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "viewer/chart_frame.hpp"
#include "viewer/chart_points.hpp"
#include "viewer/history_records.hpp"

class QIODevice;
class QPainter;

namespace viewer {

class chart_view;
class chart_interaction;

// How a series is painted.
struct series_look {
    QPen line = QPen(Qt::NoPen);  // none for a series of markers
    QColor colour;                // of its line, dots or markers
    // Painted centred on each point: a watering's dot, a marker, or the dot of
    // a line's point (each point of a short line; a point alone between gaps).
    QImage marker;
    bool every_point_marked = false;  // a short line, or markers
    bool labelled = false;            // its values printed above its points where they fit
};

struct drawn_series {
    const charted_quantity* quantity = nullptr;
    int unit = 0;  // as logged; -1 for stars
    QString name;  // "Pod 1 soil moisture", the legend's
    std::vector<chart_point> points;  // in x order, each with its record
    std::vector<double> gaps;         // where its line breaks (see line_runs)
    series_look look;
    QPixmap swatch;  // its line or marker, for a legend
    // Thinned to the plot's pixel columns when painted, drawn solid and thin.
    bool dense = false;
    bool visible = true;

    chart_id chart() const { return look_of(quantity->axis).chart; }
};

class history_charts {
public:
    // Paints into these views.
    history_charts(chart_view* air_view, chart_view* soil_view);
    ~history_charts();
    history_charts(const history_charts&) = delete;
    history_charts& operator=(const history_charts&) = delete;

    // Replaces every series by those of the given records (indices into
    // shown.records), over the whole time span.
    void draw(const history_on_show& shown, const std::vector<int>& rows);
    // Brings the charts drawn last to the given records, as readings come:
    // series keep their visibility; the span follows the whole span while
    // that is shown, and otherwise stays where the user zoomed or panned it
    // (cut to the new whole span). True when the list of series changed: a
    // legend needs filling.
    bool update(const history_on_show& shown, const std::vector<int>& rows);
    // update() for charts drawn last from every record of a list in time
    // order that has since let go of its first `dropped` records and gained
    // some after the others, which kept their order (a live watch's
    // readings): at the cost of the records gained and let go, not of those
    // kept. Records gained that go back in time are taken as update() takes them.
    bool slide(const history_on_show& shown, std::size_t dropped);

    const std::vector<drawn_series>& series() const { return series_; }
    // Shows or hides series()[index], as a legend's tick does.
    void set_visible(std::size_t index, bool visible);

    // Rings the points of one record; -1 clears.
    void highlight(int record);
    struct ring {
        chart_axis axis;
        double x, y;
    };
    const std::vector<ring>& rings() const { return rings_; }

    // The time (or record) span on show in both charts, and the whole span of what is drawn.
    using span = chart_span;
    span shown_span() const { return shown_span_; }
    span whole_span() const { return whole_span_; }
    bool dated() const { return dated_; }
    // Narrows (factor < 1) or widens the span about `centre`, which stays
    // where it stands (a centre outside the span is its nearer edge, so that
    // the wheel over an axis never moves the span); never beyond the whole
    // span, nor narrower than the shortest time span or a few records.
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
    // What the upper chart says while nothing at all is drawn (nothing open,
    // no watch started); the charts then show no axes.
    void set_empty_text(const QString& text);

    // What one chart holds, as its view lays it out.
    const chart_content& content(chart_id id) const { return contents_[static_cast<std::size_t>(id)]; }
    chart_view* view(chart_id id) const { return views_[static_cast<std::size_t>(id)]; }

    // Both charts under `title`, with the legend of the series on show (swatch
    // and name) below them, without the selection's rings: painted into `area`.
    void paint_picture(QPainter& painter, QRectF area, const QString& title) const;
    QImage picture(QSize size, const QString& title) const;
    // The same as a PDF page of `size` points, written to `out`; false when it could not be.
    bool write_pdf(QIODevice& out, QSize size, const QString& title) const;

    // Called with the record under the mouse (or -1 when it leaves), and with a clicked record.
    std::function<void(int)> on_hover;
    std::function<void(int)> on_click;

private:
    void take_points(charted_points points);
    // Remembers which records were taken: slide() builds on them.
    void took(const history_on_show& shown, const std::vector<int>& rows);
    std::vector<std::pair<QString, qint64>> legend_keys() const;
    void fill_contents();
    void set_whole_span(const charted_points& points);
    void views_changed();

    std::array<chart_view*, 2> views_;
    std::unique_ptr<chart_interaction> interaction_;
    const history_on_show* shown_ = nullptr;
    bool dated_ = false;
    std::size_t records_taken_ = 0;
    bool every_record_ = false;   // of those taken, in their order
    bool in_time_order_ = false;  // the records taken
    std::vector<drawn_series> series_;
    std::array<chart_content, 2> contents_;
    std::vector<ring> rings_;
    QString empty_text_;
    span whole_span_{0, 1}, shown_span_{0, 1};
    double shortest_time_span_ = 10 * 60'000.0;
};

}  // namespace viewer
