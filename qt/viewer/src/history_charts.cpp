// The two charts: air above soil, sharing one time (or record) axis.
#include "viewer/history_charts.hpp"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QImage>
#include <QPainter>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace viewer {

namespace {

QColor colour_of(rgb c) { return QColor(c.red, c.green, c.blue); }

// A slave's air lines are told by their style; soil lines keep one colour per pod.
const QColor pod_colours[] = {QColor(46, 139, 87), QColor(230, 120, 20), QColor(20, 160, 180), QColor(140, 80, 180),
                              QColor(120, 90, 60), QColor(190, 60, 140), QColor(100, 110, 120), QColor(170, 170, 30)};
const Qt::PenStyle slave_styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};

QColor pod_colour(int pod) { return pod_colours[static_cast<std::size_t>(pod) % std::size(pod_colours)]; }
// Each further slave a little lighter, so that dense lines stay apart too.
QColor slave_colour(QColor colour, int slave) { return colour.lighter(100 + 25 * (slave % 4)); }
Qt::PenStyle slave_style(int slave) { return slave_styles[static_cast<std::size_t>(slave) % std::size(slave_styles)]; }

// Dashes cost most of the drawing time of a long history, and a line that
// dense shows no dashes anyway: dense lines are drawn solid and thinner.
constexpr qsizetype dense_points = 300;

QPen line_pen(QColor colour, Qt::PenStyle style, double width, qsizetype points) {
    if (points > dense_points) {
        style = Qt::SolidLine;
        width = std::min(width, 1.0);
    }
    QPen pen(colour, width, style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QPen line_pen(const charted_quantity& quantity, int unit, qsizetype points) {
    switch (quantity.form) {
        case chart_form::slave_lines:
            return line_pen(slave_colour(colour_of(quantity.colour), unit), slave_style(unit), quantity.size, points);
        case chart_form::pod_lines: return line_pen(pod_colour(unit), Qt::SolidLine, quantity.size, points);
        case chart_form::faint_pod_lines: {
            QColor colour = pod_colour(unit).lighter(125);
            colour.setAlpha(170);
            return line_pen(colour, Qt::DashLine, quantity.size, points);
        }
        case chart_form::pod_dots:
        case chart_form::stars:
        case chart_form::triangles: break;
    }
    return QPen(Qt::NoPen);
}

// Columns of a line's x span kept when thinning; about the plot's width in pixels.
constexpr int line_columns = 400;

// How far from a marker's centre the mouse still names its record, in pixels.
constexpr double marker_reach = 9;

// A series of markers only: its line is not drawn.
QLineSeries* new_marker_series(const char* name, QColor colour) {
    auto* series = new QLineSeries;
    series->setName(name);
    series->setPen(Qt::NoPen);
    series->setColor(colour);
    series->setPointsVisible(true);
    return series;
}

// Stars or triangles.
QImage marker_image(chart_form shape, QColor colour, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(130), 1));
    painter.setBrush(colour);
    const double r = size / 2.0 - 0.75, c = size / 2.0;
    QPolygonF outline;
    const int corners = shape == chart_form::triangles ? 3 : 10;
    for (int k = 0; k < corners; ++k) {
        const double angle = -M_PI / 2 + 2 * M_PI * k / corners;
        const double reach = shape == chart_form::stars && k % 2 == 1 ? r * 0.42 : r;
        outline << QPointF(c + reach * std::cos(angle), c + reach * std::sin(angle) + (shape == chart_form::triangles ? r * 0.2 : 0));
    }
    painter.drawPolygon(outline);
    return image;
}

}  // namespace

history_charts::history_charts(QChartView* air_view, QChartView* soil_view)
    : air_view_(air_view), soil_view_(soil_view) {
    for (QChartView* view : {air_view_, soil_view_}) view->setRenderHint(QPainter::Antialiasing);
}

QChart* history_charts::new_chart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont title_font = chart->titleFont();
    title_font.setBold(true);
    chart->setTitleFont(title_font);
    chart->legend()->setAlignment(Qt::AlignRight);
    QFont legend_font = chart->legend()->font();
    legend_font.setPointSizeF(legend_font.pointSizeF() * 0.9);
    chart->legend()->setFont(legend_font);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    return chart;
}

void history_charts::add_series(QChart* chart, QXYSeries* series, const point_group& group, chart_axis role,
                                const point_configurations* configurations) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(group.points.size()));
    std::vector<int> records;
    records.reserve(group.points.size());
    for (const chart_point& p : group.points) {
        points.append(QPointF(p.x, p.y));
        records.push_back(p.record);
    }
    for (const QPointF& point : points) {
        auto& [low, high] = y_ranges_.try_emplace(role, point.y(), point.y()).first->second;
        low = std::min(low, point.y());
        high = std::max(high, point.y());
    }
    series->replace(points);
    // Before the chart has it: set later, it redraws the series once more.
    if (configurations != nullptr) series->setPointsConfiguration(*configurations);
    chart->addSeries(series);
    QAbstractAxis*& y = y_axes_[role];
    if (y == nullptr) {
        const axis_look& look = look_of(role);
        const QColor colour = colour_of(look.colour);
        auto* axis = new QValueAxis;
        axis->setTitleText(look.title);
        axis->setLabelFormat("%g");
        axis->setLabelsColor(colour);
        QBrush title_brush(colour);
        axis->setTitleBrush(title_brush);
        chart->addAxis(axis, look.side == axis_look::left ? Qt::AlignLeft : Qt::AlignRight);
        y = axis;
    }
    series->attachAxis(chart == air_chart_ ? air_x_ : soil_x_);
    series->attachAxis(y);
    const int index = static_cast<int>(series_.size());
    series_.push_back({series, std::move(records)});
    QObject::connect(series, &QXYSeries::hovered, series, [this, index](const QPointF& point, bool over) {
        if (on_hover) on_hover(over ? record_near(series_[static_cast<std::size_t>(index)], point) : -1);
    });
    QObject::connect(series, &QXYSeries::clicked, series, [this, index](const QPointF& point) {
        if (on_click) on_click(record_near(series_[static_cast<std::size_t>(index)], point));
    });
}

void history_charts::add_quantity_series(QChart* chart, const series_points& drawn) {
    const charted_quantity& quantity = *drawn.quantity;
    const point_group& group = drawn.group;
    switch (quantity.form) {
        case chart_form::slave_lines:
        case chart_form::pod_lines:
        case chart_form::faint_pod_lines: {
            auto* series = new QLineSeries;
            series->setName(QString(quantity.name).arg(drawn.unit));
            series->setPen(line_pen(quantity, drawn.unit, static_cast<qsizetype>(group.points.size())));
            add_series(chart, series, group, quantity.axis);
            break;
        }
        // Markers are points painted by a line series without its line: a scatter
        // series makes a graphics item of every marker, and with hundreds of
        // waterings those items took most of the time of opening a long history.
        case chart_form::pod_dots: {
            // One series for every pod, each point in its pod's colour, so the legend stays short.
            auto* series = new_marker_series(quantity.name, colour_of(quantity.colour));
            series->setMarkerSize(quantity.size);
            // Labels tell the amounts while there are few enough to read.
            series->setPointLabelsFormat("@yPoint");
            const bool labelled = group.points.size() <= 60;
            series->setPointLabelsVisible(labelled);
            // The undrawn line's width sets how far above a point its label stands;
            // it is stroked all the same (for the mouse), so only as wide as labels need.
            if (labelled) {
                QPen no_line = series->pen();
                no_line.setWidthF(2 * quantity.size + 2);
                series->setPen(no_line);
            }
            series->setPointLabelsColor(QColor(60, 60, 60));
            // One configuration per pod, shared by its points: a hash of its own for
            // every point cost more than drawing them.
            std::map<int, QHash<QXYSeries::PointConfiguration, QVariant>> pod_looks;
            point_configurations colours;
            colours.reserve(static_cast<qsizetype>(group.points.size()));
            for (std::size_t k = 0; k < group.points.size(); ++k) {
                const int pod = shown_->records[static_cast<std::size_t>(group.points[k].record)].entry->pod;
                auto [look, added] = pod_looks.try_emplace(pod);
                if (added) look->second.insert(QXYSeries::PointConfiguration::Color, pod_colour(pod));
                colours.insert(static_cast<int>(k), look->second);
            }
            add_series(chart, series, group, quantity.axis, &colours);
            break;
        }
        case chart_form::stars:
        case chart_form::triangles: {
            const QColor colour = colour_of(quantity.colour);
            auto* series = new_marker_series(quantity.name, colour);
            series->setLightMarker(marker_image(quantity.form, colour, static_cast<int>(quantity.size)));
            series->setMarkerSize(quantity.size);  // a light marker is drawn this wide
            add_series(chart, series, group, quantity.axis);
            break;
        }
    }
}

void history_charts::draw(const history_on_show& shown, const std::vector<int>& rows) {
    shown_ = &shown;
    series_.clear();
    y_axes_.clear();
    y_ranges_.clear();
    rings_.clear();

    const charted_points points = chart_points_of(shown.records, rows, line_columns);
    const double x_min = points.x_min, x_max = points.x_max;

    // Built whole before the views get them: a chart on show lays itself out
    // again for every series and axis added.
    QChart* air = air_chart_ = new_chart("Air, per slave");
    QChart* soil = new_chart("Soil and water, per pod");

    for (QChart* chart : {air, soil}) {
        QAbstractAxis* x = nullptr;
        if (shown.dated) {
            auto* axis = new QDateTimeAxis;
            axis->setTitleText("time");
            x = axis;
        } else {
            auto* axis = new QValueAxis;
            axis->setLabelFormat("%d");
            axis->setTitleText("record (in order of the logs)");
            x = axis;
        }
        chart->addAxis(x, Qt::AlignBottom);
        (chart == air ? air_x_ : soil_x_) = x;
    }

    for (const series_points& drawn : points.series) {
        add_quantity_series(look_of(drawn.quantity->axis).chart == chart_id::air ? air : soil, drawn);
    }

    // One span for both charts, so that a moment stands at the same place in each.
    if (x_min <= x_max) {
        if (shown.dated) {
            const auto offset = qint64(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(x_min)).offsetFromUtc()) * 1000;
            const time_ticks ticks = nice_time_ticks(x_min, x_max, offset);
            for (QAbstractAxis* x : {air_x_, soil_x_}) {
                auto* time = static_cast<QDateTimeAxis*>(x);
                time->setRange(QDateTime::fromMSecsSinceEpoch(ticks.first), QDateTime::fromMSecsSinceEpoch(ticks.last));
                time->setTickCount(ticks.count);
                time->setFormat(QString::fromLatin1(ticks.format.data(), static_cast<qsizetype>(ticks.format.size())));
            }
        } else {
            for (QAbstractAxis* x : {air_x_, soil_x_}) {
                auto* values = static_cast<QValueAxis*>(x);
                values->setRange(x_min - 0.5, x_max + 0.5);
                values->applyNiceNumbers();
            }
        }
    }
    for (auto& [role, axis] : y_axes_) {
        auto* values = static_cast<QValueAxis*>(axis);
        if (role == chart_axis::water) {
            // Failed waterings and lockouts sit at 0 mL, clear of the axis line.
            const double top = std::max(values->max(), 100.0);
            values->setTickType(QValueAxis::TicksDynamic);
            values->setTickAnchor(0);
            values->setTickInterval(top > 500 ? 200 : 100);
            values->setRange(-top * 0.12, top * 1.15);
        } else if (const auto range = y_ranges_.find(role); range != y_ranges_.end()) {
            // An axis whose series have no point keeps Qt's own range.
            const auto [low, high] = range->second;
            const double margin = std::max((high - low) * 0.03, 0.5);
            // A quantity that cannot go below zero gets no axis below it.
            values->setRange(low >= 0 ? std::max(0.0, low - margin) : low - margin, high + margin);
            values->applyNiceNumbers();
        }
    }
    // Rings for the selected record, one per value axis, kept out of the legend.
    for (auto& [role, axis] : y_axes_) {
        QChart* chart = air->axes().contains(axis) ? air : soil;
        auto* ring = new QScatterSeries;
        ring->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        ring->setMarkerSize(20);
        ring->setColor(Qt::transparent);
        ring->setBorderColor(QColor(255, 120, 0));
        QPen pen(QColor(255, 120, 0), 3);
        ring->setPen(pen);
        chart->addSeries(ring);
        ring->attachAxis(chart == air ? air_x_ : soil_x_);
        ring->attachAxis(axis);
        for (QLegendMarker* marker : chart->legend()->markers(ring)) marker->setVisible(false);
        rings_[role] = ring;
    }
    if (air->series().isEmpty()) air->setTitle("Air, per slave: nothing to draw");
    if (soil->series().isEmpty()) soil->setTitle("Soil and water, per pod: nothing to draw");
    QChart* old_air = air_view_->chart();
    QChart* old_soil = soil_view_->chart();
    air_view_->setChart(air);
    soil_view_->setChart(soil);
    delete old_air;
    delete old_soil;
}

int history_charts::record_near(const drawn_series& drawn, QPointF point) const {
    const QXYSeries& s = *drawn.series;
    const int n = static_cast<int>(s.count());
    if (n == 0) return -1;
    int low = 0, high = n;  // first point at or right of the mouse
    while (low < high) {
        const int mid = (low + high) / 2;
        if (s.at(mid).x() < point.x()) low = mid + 1;
        else high = mid;
    }
    int best = std::min(low, n - 1);
    if (low > 0 && (low == n || point.x() - s.at(low - 1).x() < s.at(low).x() - point.x())) best = low - 1;
    // A marker series still reacts along its undrawn line: only a marker names a record.
    if (s.pen().style() == Qt::NoPen && s.chart() != nullptr) {
        const QPointF off = s.chart()->mapToPosition(point, drawn.series) - s.chart()->mapToPosition(s.at(best), drawn.series);
        if (std::hypot(off.x(), off.y()) > marker_reach) return -1;
    }
    return drawn.records[static_cast<std::size_t>(best)];
}

void history_charts::highlight(int record) {
    for (auto& [role, ring] : rings_) ring->clear();
    if (record < 0 || shown_ == nullptr) return;
    const viewer_record& r = shown_->records[static_cast<std::size_t>(record)];
    const ardfunc::history_entry& e = *r.entry;
    for (const charted_quantity& quantity : charted_quantities) {
        if (quantity.event != e.event) continue;
        const auto it = rings_.find(quantity.axis);
        const double y = quantity.value(e);
        if (it != rings_.end() && std::isfinite(y)) it->second->append(r.x, y);
    }
}

}  // namespace viewer
