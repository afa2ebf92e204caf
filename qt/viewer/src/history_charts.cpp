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

using ardfunc::history_event;

namespace {

// Air quantities keep one colour each, the slave shown by the line's style;
// soil lines keep one colour per pod.
const QColor temperature_colour(200, 55, 45), humidity_colour(40, 110, 190), light_colour(215, 160, 0);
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

// Columns of a line's x span kept when thinning; about the plot's width in pixels.
constexpr int line_columns = 400;

// A line series paints its points with this radius in pixels (its light markers this wide).
constexpr double watering_marker_radius = 5.5;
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

enum class marker_shape { triangle, star };

QImage marker_image(marker_shape shape, QColor colour, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(130), 1));
    painter.setBrush(colour);
    const double r = size / 2.0 - 0.75, c = size / 2.0;
    QPolygonF outline;
    const int corners = shape == marker_shape::triangle ? 3 : 10;
    for (int k = 0; k < corners; ++k) {
        const double angle = -M_PI / 2 + 2 * M_PI * k / corners;
        const double reach = shape == marker_shape::star && k % 2 == 1 ? r * 0.42 : r;
        outline << QPointF(c + reach * std::cos(angle), c + reach * std::sin(angle) + (shape == marker_shape::triangle ? r * 0.2 : 0));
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

void history_charts::add_series(QChart* chart, QXYSeries* series, const point_group& group, axis_role role,
                                const point_configurations* configurations) {
    struct axis_look { const char* title; Qt::Alignment side; QColor colour; };
    static const std::map<axis_role, axis_look> looks = {
        {axis_role::air_temperature, {"air temperature (°C)", Qt::AlignLeft, temperature_colour}},
        {axis_role::humidity, {"air humidity (%)", Qt::AlignRight, humidity_colour}},
        {axis_role::light, {"light (lux)", Qt::AlignRight, light_colour}},
        {axis_role::soil_temperature, {"soil temperature (°C)", Qt::AlignLeft, QColor(90, 90, 90)}},
        {axis_role::moisture, {"soil moisture", Qt::AlignRight, QColor(40, 40, 40)}},
        {axis_role::water, {"water (mL)", Qt::AlignRight, QColor(40, 90, 160)}},
    };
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
        const axis_look& look = looks.at(role);
        auto* axis = new QValueAxis;
        axis->setTitleText(look.title);
        axis->setLabelFormat("%g");
        axis->setLabelsColor(look.colour);
        QBrush title_brush(look.colour);
        axis->setTitleBrush(title_brush);
        chart->addAxis(axis, look.side);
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

void history_charts::draw(const history_on_show& shown, const std::vector<int>& rows) {
    shown_ = &shown;
    series_.clear();
    y_axes_.clear();
    y_ranges_.clear();
    rings_.clear();

    std::map<int, point_group> air_t, humidity, light, soil_t, moisture, water;
    point_group failed, lockouts;
    double x_min = INFINITY, x_max = -INFINITY;
    for (int i : rows) {
        const viewer_record& r = shown.records[static_cast<std::size_t>(i)];
        const ardfunc::history_entry& e = *r.entry;
        switch (e.event) {
            case history_event::slave_sensors:
                air_t[e.slave].add(r.x, e.air_temperature_c, i);
                humidity[e.slave].add(r.x, e.air_humidity_percent, i);
                light[e.slave].add(r.x, e.light_lux, i);
                break;
            case history_event::pod_sensors:
                soil_t[e.pod].add(r.x, e.soil_temperature_c, i);
                moisture[e.pod].add(r.x, e.soil_moisture, i);
                break;
            case history_event::watered: water[e.pod].add(r.x, e.water_ml, i); break;
            case history_event::watering_failed: failed.add(r.x, 0, i); break;
            case history_event::lockout: lockouts.add(r.x, 0, i); break;
            case history_event::unknown: continue;
        }
        x_min = std::min(x_min, r.x);
        x_max = std::max(x_max, r.x);
    }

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

    auto each = [&](std::map<int, point_group>& groups, auto&& make) {
        for (auto& [unit, group] : groups) {
            group.sort_by_x();
            group.thin_to(line_columns, x_min, x_max);
            make(unit, group);
        }
    };
    each(air_t, [&](int s, point_group& g) {
        auto* series = new QLineSeries;
        series->setName(QString("Slave %1 air temperature (°C)").arg(s));
        series->setPen(line_pen(slave_colour(temperature_colour, s), slave_style(s), 2, static_cast<qsizetype>(g.points.size())));
        add_series(air, series, g, axis_role::air_temperature);
    });
    each(humidity, [&](int s, point_group& g) {
        auto* series = new QLineSeries;
        series->setName(QString("Slave %1 air humidity (%)").arg(s));
        series->setPen(line_pen(slave_colour(humidity_colour, s), slave_style(s), 2, static_cast<qsizetype>(g.points.size())));
        add_series(air, series, g, axis_role::humidity);
    });
    each(light, [&](int s, point_group& g) {
        auto* series = new QLineSeries;
        series->setName(QString("Slave %1 light (lux)").arg(s));
        series->setPen(line_pen(slave_colour(light_colour, s), slave_style(s), 2, static_cast<qsizetype>(g.points.size())));
        add_series(air, series, g, axis_role::light);
    });
    each(moisture, [&](int p, point_group& g) {
        auto* series = new QLineSeries;
        series->setName(QString("Pod %1 soil moisture").arg(p));
        series->setPen(line_pen(pod_colour(p), Qt::SolidLine, 2, static_cast<qsizetype>(g.points.size())));
        add_series(soil, series, g, axis_role::moisture);
    });
    each(soil_t, [&](int p, point_group& g) {
        auto* series = new QLineSeries;
        series->setName(QString("Pod %1 soil temperature (°C)").arg(p));
        QColor colour = pod_colour(p).lighter(125);
        colour.setAlpha(170);
        series->setPen(line_pen(colour, Qt::DashLine, 1.2, static_cast<qsizetype>(g.points.size())));
        add_series(soil, series, g, axis_role::soil_temperature);
    });
    // One series for every pod's waterings, each point in its pod's colour, so the legend stays short.
    point_group waterings;
    std::vector<int> watering_pods;
    for (auto& [pod, group] : water) {
        for (const chart_point& p : group.points) waterings.add(p.x, p.y, p.record);
    }
    waterings.sort_by_x();
    // Markers are points painted by a line series without its line: a scatter
    // series makes a graphics item of every marker, and with hundreds of
    // waterings those items took most of the time of opening a long history.
    if (!waterings.points.empty()) {
        auto* series = new_marker_series("Waterings (mL)", QColor(40, 90, 160));
        series->setMarkerSize(watering_marker_radius);
        // Labels tell the amounts while there are few enough to read.
        series->setPointLabelsFormat("@yPoint");
        const bool labelled = waterings.points.size() <= 60;
        series->setPointLabelsVisible(labelled);
        // The undrawn line's width sets how far above a point its label stands;
        // it is stroked all the same (for the mouse), so only as wide as labels need.
        if (labelled) {
            QPen no_line = series->pen();
            no_line.setWidthF(2 * watering_marker_radius + 2);
            series->setPen(no_line);
        }
        series->setPointLabelsColor(QColor(60, 60, 60));
        // One configuration per pod, shared by its points: a hash of its own for
        // every point cost more than drawing them.
        std::map<int, QHash<QXYSeries::PointConfiguration, QVariant>> pod_looks;
        point_configurations colours;
        colours.reserve(static_cast<qsizetype>(waterings.points.size()));
        for (std::size_t k = 0; k < waterings.points.size(); ++k) {
            const int pod = shown.records[static_cast<std::size_t>(waterings.points[k].record)].entry->pod;
            auto [look, added] = pod_looks.try_emplace(pod);
            if (added) look->second.insert(QXYSeries::PointConfiguration::Color, pod_colour(pod));
            colours.insert(static_cast<int>(k), look->second);
        }
        add_series(soil, series, waterings, axis_role::water, &colours);
    }
    struct marker_look { point_group* group; const char* name; marker_shape shape; QColor colour; int size; };
    for (const marker_look& m : {marker_look{&lockouts, "Lockouts", marker_shape::star, QColor(30, 30, 30), 17},
                                 marker_look{&failed, "Failed waterings", marker_shape::triangle, QColor(215, 30, 30), 13}}) {
        if (m.group->points.empty()) continue;
        m.group->sort_by_x();
        auto* series = new_marker_series(m.name, m.colour);
        series->setLightMarker(marker_image(m.shape, m.colour, m.size));
        series->setMarkerSize(m.size);  // a light marker is drawn this wide
        add_series(soil, series, *m.group, axis_role::water);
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
        if (role == axis_role::water) {
            // Failed waterings and lockouts sit at 0 mL, clear of the axis line.
            const double top = std::max(values->max(), 100.0);
            values->setTickType(QValueAxis::TicksDynamic);
            values->setTickAnchor(0);
            values->setTickInterval(top > 500 ? 200 : 100);
            values->setRange(-top * 0.12, top * 1.15);
        } else {
            const auto [low, high] = y_ranges_.at(role);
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
    auto ring_at = [&](axis_role role, double y) {
        const auto it = rings_.find(role);
        if (it != rings_.end() && std::isfinite(y)) it->second->append(r.x, y);
    };
    switch (e.event) {
        case history_event::slave_sensors:
            ring_at(axis_role::air_temperature, e.air_temperature_c);
            ring_at(axis_role::humidity, e.air_humidity_percent);
            ring_at(axis_role::light, e.light_lux);
            break;
        case history_event::pod_sensors:
            ring_at(axis_role::soil_temperature, e.soil_temperature_c);
            ring_at(axis_role::moisture, e.soil_moisture);
            break;
        case history_event::watered: ring_at(axis_role::water, e.water_ml); break;
        case history_event::watering_failed:
        case history_event::lockout: ring_at(axis_role::water, 0); break;
        case history_event::unknown: break;
    }
}

}  // namespace viewer
