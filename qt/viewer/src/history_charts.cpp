// SPDX-License-Identifier: GPL-3.0-or-later
// The two charts: air above soil, sharing one time (or record) axis.
#include "viewer/history_charts.hpp"

#include <QApplication>
#include <QCategoryAxis>
#include <QDateTime>
#include <QGraphicsLayout>
#include <QImage>
#include <QLineSeries>
#include <QMouseEvent>
#include <QGraphicsItem>
#include <QPainter>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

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

QPen line_pen(QColor colour, Qt::PenStyle style, double width, bool dense) {
    if (dense) {
        style = Qt::SolidLine;
        width = std::min(width, 1.0);
    }
    QPen pen(colour, width, style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

QPen line_pen(const series_points& drawn) {
    const charted_quantity& quantity = *drawn.quantity;
    const int unit = drawn.unit;
    const bool dense = is_dense(drawn);
    switch (quantity.form) {
        case chart_form::slave_lines:
            return line_pen(slave_colour(colour_of(quantity.colour), unit), slave_style(unit), quantity.size, dense);
        case chart_form::pod_lines: return line_pen(pod_colour(unit), Qt::SolidLine, quantity.size, dense);
        case chart_form::faint_pod_lines: {
            QColor colour = pod_colour(unit).lighter(125);
            colour.setAlpha(170);
            return line_pen(colour, Qt::DashLine, quantity.size, dense);
        }
        case chart_form::pod_dots:
        case chart_form::pod_triangles:
        case chart_form::stars: break;
    }
    return QPen(Qt::NoPen);
}

// Points as a Qt Charts series takes them.
QList<QPointF> qt_points_of(std::span<const chart_point> points) {
    QList<QPointF> list;
    list.reserve(static_cast<qsizetype>(points.size()));
    for (const chart_point& p : points) list.append(QPointF(p.x, p.y));
    return list;
}

// A line's markers, and the dot of a point that stands alone: wider than the line.
double line_marker_size(const QPen& line) { return std::max(7.0, 3.5 * line.widthF()); }

// How far from a marker's centre the mouse still names its record, in pixels.
constexpr double marker_reach = 9;
// Qt Charts stacks its grid and axes at 3 and its series at 4: dense lines
// go between, under the markers as when their series drew them.
constexpr double dense_lines_z = 3.5;
// How far from a dense line the mouse still names a record of it, in pixels.
constexpr double line_reach = 3;

// Where the values of a series stand in its chart, as its axes place them.
struct plot_mapping {
    QRectF plot;
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    QPointF at(double x, double y) const {
        return {plot.left() + (x - x_min) / (x_max - x_min) * plot.width(),
                plot.bottom() - (y - y_min) / (y_max - y_min) * plot.height()};
    }
    double x_of(double left) const { return x_min + (left - plot.left()) / plot.width() * (x_max - x_min); }
};

std::optional<plot_mapping> mapping_of(const QXYSeries& series) {
    if (series.chart() == nullptr) return std::nullopt;
    plot_mapping m{series.chart()->plotArea()};
    for (QAbstractAxis* axis : const_cast<QXYSeries&>(series).attachedAxes()) {
        const auto* values = qobject_cast<const QValueAxis*>(axis);
        if (values == nullptr) continue;
        (axis->orientation() == Qt::Horizontal ? m.x_min : m.y_min) = values->min();
        (axis->orientation() == Qt::Horizontal ? m.x_max : m.y_max) = values->max();
    }
    if (!(m.plot.width() > 0 && m.plot.height() > 0 && m.x_max > m.x_min && m.y_max > m.y_min)) return std::nullopt;
    return m;
}

// Distance in pixels from `p` to the segment from `a` to `b`.
double distance_to_segment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF off = p - (a + t * ab);
    return std::hypot(off.x(), off.y());
}

// A series of markers only: its line is not drawn.
QLineSeries* new_marker_series(QColor colour) {
    auto* series = new QLineSeries;
    series->setPen(Qt::NoPen);
    series->setColor(colour);
    series->setPointsVisible(true);
    return series;
}

// Stars or triangles, `size` pixels wide at `scale`.
QImage marker_image(chart_form shape, QColor colour, int size, double scale = 1) {
    QImage image(static_cast<int>(size * scale), static_cast<int>(size * scale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour.darker(130), 1));
    painter.setBrush(colour);
    const double r = size / 2.0 - 0.75, c = size / 2.0;
    QPolygonF outline;
    const int corners = shape == chart_form::pod_triangles ? 3 : 10;
    for (int k = 0; k < corners; ++k) {
        const double angle = -M_PI / 2 + 2 * M_PI * k / corners;
        const double reach = shape == chart_form::stars && k % 2 == 1 ? r * 0.42 : r;
        outline << QPointF(c + reach * std::cos(angle), c + reach * std::sin(angle) + (shape == chart_form::pod_triangles ? r * 0.2 : 0));
    }
    painter.drawPolygon(outline);
    return image;
}

// A watering's dot, `radius` pixels, as an antialiased ellipse at its centre
// draws it: the charts paint this one picture at each point, which costs a
// fraction of drawing each ellipse.
QImage dot_image(QColor colour, double radius, double scale) {
    const int side = static_cast<int>(std::ceil(2 * radius));
    QImage image(static_cast<int>(std::ceil(side * scale)), static_cast<int>(std::ceil(side * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(side / 2.0, side / 2.0), radius, radius);
    return image;
}

// The legend's picture of a series: its line (with a dot when its points are
// marked), its dot or its marker, as the chart draws them.
QPixmap swatch_of(const QPen& line, QColor dot_colour, const QImage& marker) {
    constexpr int side = 16;
    const double scale = qApp->devicePixelRatio();
    QPixmap pixmap(static_cast<int>(side * scale), static_cast<int>(side * scale));
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!marker.isNull()) {
        painter.drawImage(QRectF(1, 1, side - 2, side - 2), marker);
        return pixmap;
    }
    if (line.style() != Qt::NoPen) {
        QPen pen = line;
        pen.setWidthF(std::max(pen.widthF(), 1.5));
        painter.setPen(pen);
        painter.drawLine(QPointF(0, side / 2.0), QPointF(side, side / 2.0));
    }
    if (dot_colour.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(dot_colour);
        const double radius = line.style() == Qt::NoPen ? 5.5 : 3.5;
        painter.drawEllipse(QPointF(side / 2.0, side / 2.0), radius, radius);
    }
    return pixmap;
}

// Zoom and pan need at least this span of records.
constexpr double shortest_record_span = 4;

// Room for one tick label of the time axis: its widest, "30 May" (or a time
// with seconds), and a gap.
int tick_label_room(const QFont& font, bool seconds) {
    const QFontMetrics metrics(font);
    return std::max(metrics.horizontalAdvance("30 May"), seconds ? metrics.horizontalAdvance("00:00:00") : 0) + 28;
}

// Ticks no closer than a tenth of the shortest span: minutes for the logs of days.
long long finest_tick_step(double shortest_time_span) { return static_cast<long long>(shortest_time_span / 10); }

}  // namespace

// Wheel, drag and double-click on either chart: zoom, pan and the whole span.
class history_charts::mouse_handler final : public QObject {
public:
    explicit mouse_handler(history_charts& charts) : charts_(charts) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* view = qobject_cast<QChartView*>(watched->parent());
        if (view == nullptr || view->chart() == nullptr) return false;
        const QRectF plot = view->chart()->plotArea();
        if (plot.width() <= 0) return false;  // not laid out yet
        const span shown = charts_.shown_span();
        // The x of a pixel of the plot.
        const auto x_at = [&](QPointF pos) {
            const QPointF in_chart = view->chart()->mapFromScene(view->mapToScene(pos.toPoint()));
            return shown.low + (in_chart.x() - plot.left()) / plot.width() * (shown.high - shown.low);
        };
        switch (event->type()) {
            case QEvent::Wheel: {
                const auto* wheel = static_cast<QWheelEvent*>(event);
                const double notches = wheel->angleDelta().y() / 120.0;
                if (notches == 0) return false;
                charts_.zoom(std::pow(0.8, notches), x_at(wheel->position()));
                return true;
            }
            case QEvent::MouseButtonPress: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton) {
                    pressed_at_ = mouse->position();
                    panning_ = false;
                }
                return false;  // a click still selects a point's record
            }
            case QEvent::MouseMove: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (!(mouse->buttons() & Qt::LeftButton) || !pressed_at_) {
                    hover(view, mouse->position());
                    return false;
                }
                const QPointF moved = mouse->position() - *pressed_at_;
                if (!panning_ && std::abs(moved.x()) < QApplication::startDragDistance()) return false;
                if (!panning_) view->viewport()->setCursor(Qt::ClosedHandCursor);
                panning_ = true;
                charts_.pan(-moved.x() / plot.width() * (shown.high - shown.low));
                pressed_at_ = mouse->position();
                return true;
            }
            case QEvent::MouseButtonRelease: {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (std::exchange(panning_, false)) view->viewport()->unsetCursor();
                else if (pressed_at_ && mouse->button() == Qt::LeftButton && charts_.on_click) {
                    if (const int record = dense_record_at(view, mouse->position()); record >= 0) charts_.on_click(record);
                }
                pressed_at_.reset();
                return false;
            }
            case QEvent::Leave: hover(view, std::nullopt); return false;
            case QEvent::MouseButtonDblClick: charts_.show_whole_span(); return false;
            default: return false;
        }
    }

private:
    int dense_record_at(QChartView* view, QPointF pos) const {
        return charts_.dense_record_at(view->chart(), view->chart()->mapFromScene(view->mapToScene(pos.toPoint())));
    }
    // Dense lines have no hover of their own: their record is told on entering and leaving.
    void hover(QChartView* view, std::optional<QPointF> pos) {
        const int record = pos ? dense_record_at(view, *pos) : -1;
        if (record == hovered_) return;
        hovered_ = record;
        if (charts_.on_hover) charts_.on_hover(record);
    }

    history_charts& charts_;
    std::optional<QPointF> pressed_at_;
    bool panning_ = false;
    int hovered_ = -1;  // the record of the dense line under the mouse
};

// Dense lines are drawn here rather than by their series: Qt Charts draws a
// line a segment at a time, and strokes its whole path for the mouse each time
// it lays it out. Here each line is one polyline of what the plot's pixel
// columns show, thinned again whenever it is painted (so zooming in shows more),
// and the mouse finds its records by binary search.
class history_charts::dense_lines final : public QGraphicsItem {
public:
    dense_lines(const history_charts& charts, QChart* chart) : QGraphicsItem(chart), charts_(charts), chart_(chart) {
        setAcceptedMouseButtons(Qt::NoButton);
        setAcceptHoverEvents(false);
    }
    QRectF boundingRect() const override { return chart_->plotArea(); }
    void plot_moved() { prepareGeometryChange(); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
        painter->save();
        painter->setClipRect(chart_->plotArea());
        const double scale = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1.0;
        QPolygonF line;
        for (const drawn_series& drawn : charts_.series_) {
            if (!drawn.dense || drawn.series->chart() != chart_ || !drawn.series->isVisible()) continue;
            const auto m = mapping_of(*drawn.series);
            if (!m) continue;
            const int columns = static_cast<int>(std::ceil(m->plot.width() * scale));
            painter->setPen(drawn.series->pen());
            const std::vector<chart_point> points = points_to_draw(drawn.points, m->x_min, m->x_max, columns);
            for (const auto run : line_runs(points, drawn.gaps)) {
                if (run.size() == 1) {  // a line of one point draws nothing: a dot
                    const double radius = line_marker_size(drawn.series->pen()) / 2;
                    painter->setPen(Qt::NoPen);
                    painter->setBrush(drawn.series->pen().color());
                    painter->drawEllipse(m->at(run[0].x, run[0].y), radius, radius);
                    painter->setPen(drawn.series->pen());
                    continue;
                }
                line.clear();
                for (const chart_point& p : run) line.append(m->at(p.x, p.y));
                painter->drawPolyline(line);
            }
        }
        painter->restore();
    }

private:
    const history_charts& charts_;
    QChart* chart_;
};

history_charts::history_charts(QChartView* air_view, QChartView* soil_view)
    : air_view_(air_view), soil_view_(soil_view), mouse_(std::make_unique<mouse_handler>(*this)) {
    for (QChartView* view : {air_view_, soil_view_}) {
        view->setRenderHint(QPainter::Antialiasing);
        view->viewport()->installEventFilter(mouse_.get());
    }
}

history_charts::~history_charts() {
    for (QChartView* view : {air_view_, soil_view_}) view->viewport()->removeEventFilter(mouse_.get());
}

QChart* history_charts::new_chart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont title_font = chart->titleFont();
    title_font.setBold(true);
    chart->setTitleFont(title_font);
    // The list of series beside the charts is their legend.
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [this] { fit_labels(); });
    return chart;
}

void history_charts::add_series(QChart* chart, QXYSeries* series, const series_points& drawn, QPixmap swatch) {
    const chart_axis role = drawn.quantity->axis;
    const bool dense = is_dense(drawn);
    widen_y_range(role, drawn.group.points);
    series->setName(QString::fromStdString(series_name(drawn)));
    if (!dense) series->replace(qt_points_of(drawn.group.points));
    chart->addSeries(series);
    QAbstractAxis*& y = y_axes_[role];
    if (y == nullptr) {
        const axis_look& look = look_of(role);
        const QColor colour = colour_of(look.colour);
        // The water axis labels its amounts only, not the band of failures below its 0.
        QValueAxis* axis = role == chart_axis::water ? new QCategoryAxis : new QValueAxis;
        if (look.title == nullptr) axis->setVisible(false);
        else axis->setTitleText(look.title);
        axis->setLabelFormat("%g");
        axis->setLabelsColor(colour);
        axis->setTitleBrush(QBrush(colour));
        chart->addAxis(axis, look.side == axis_look::left ? Qt::AlignLeft : Qt::AlignRight);
        y = axis;
    }
    series->attachAxis(chart == air_chart_ ? air_x_ : soil_x_);
    series->attachAxis(y);
    series_.push_back({series, drawn.group.points, drawn.group.gaps, std::move(swatch), dense});
    looks_.push_back(look_of_series(drawn));
    pieces_.emplace_back();
    connect_mouse(series, series_.size() - 1);
}

void history_charts::widen_y_range(chart_axis role, const std::vector<chart_point>& points) {
    for (const chart_point& p : points) {
        auto& [low, high] = y_ranges_.try_emplace(role, p.y, p.y).first->second;
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
}

history_charts::series_look history_charts::look_of_series(const series_points& drawn) {
    // Pod dots label their amounts while there are few enough to read.
    const bool labelled = drawn.quantity->form == chart_form::pod_dots && drawn.group.points.size() <= 20;
    return {drawn.quantity, drawn.unit, shows_markers(drawn), is_dense(drawn), labelled};
}

void history_charts::connect_mouse(QXYSeries* series, std::size_t index) {
    QObject::connect(series, &QXYSeries::hovered, series, [this, index](const QPointF& point, bool over) {
        if (on_hover) on_hover(over ? record_near(series_[index], point) : -1);
    });
    QObject::connect(series, &QXYSeries::clicked, series, [this, index](const QPointF& point) {
        if (on_click) on_click(record_near(series_[index], point));
    });
}

// Qt Charts joins every point of a series: a broken line is its first run,
// and a series for each further run that shows and hides with it. A run of
// one point would draw nothing: its marker shows it.
void history_charts::break_at_gaps(std::size_t index) {
    auto* line = static_cast<QLineSeries*>(series_[index].series);
    for (QLineSeries* piece : std::exchange(pieces_[index], {})) {
        line->chart()->removeSeries(piece);
        delete piece;
    }
    const auto runs = line_runs(series_[index].points, series_[index].gaps);
    const bool markers = looks_[index].markers;
    line->setPointsVisible(markers || (!runs.empty() && runs[0].size() == 1));
    if (runs.size() < 2) return;
    line->replace(qt_points_of(runs[0]));
    for (std::size_t k = 1; k < runs.size(); ++k) {
        auto* piece = new QLineSeries;
        piece->setPen(line->pen());
        piece->setPointsVisible(markers || runs[k].size() == 1);
        piece->setMarkerSize(line->markerSize());
        piece->replace(qt_points_of(runs[k]));
        piece->setVisible(line->isVisible());
        line->chart()->addSeries(piece);
        for (QAbstractAxis* axis : line->attachedAxes()) piece->attachAxis(axis);
        QObject::connect(line, &QAbstractSeries::visibleChanged, piece, [line, piece] { piece->setVisible(line->isVisible()); });
        connect_mouse(piece, index);
        pieces_[index].push_back(piece);
    }
}

void history_charts::add_quantity_series(QChart* chart, const series_points& drawn) {
    const charted_quantity& quantity = *drawn.quantity;
    switch (quantity.form) {
        case chart_form::slave_lines:
        case chart_form::pod_lines:
        case chart_form::faint_pod_lines: {
            auto* series = new QLineSeries;
            const QPen pen = line_pen(drawn);
            series->setPen(pen);
            series->setMarkerSize(line_marker_size(pen));
            const QColor dot = shows_markers(drawn) ? pen.color() : QColor();
            series->setPointsVisible(dot.isValid());
            add_series(chart, series, drawn, swatch_of(pen, dot, {}));
            if (!is_dense(drawn)) break_at_gaps(series_.size() - 1);
            break;
        }
        // Markers are points painted by a line series without its line: a scatter
        // series makes a graphics item of every marker, and with hundreds of
        // waterings those items took most of the time of opening a long history.
        case chart_form::pod_dots: {
            const QColor colour = pod_colour(drawn.unit);
            auto* series = new_marker_series(colour);
            const QImage dot = dot_image(colour, quantity.size, qApp->devicePixelRatio());
            series->setLightMarker(dot);
            series->setMarkerSize(dot.deviceIndependentSize().width());  // a light marker is drawn this wide
            // Labels tell the amounts while there are few enough to read.
            series->setPointLabelsFormat("@yPoint");
            const bool labelled = look_of_series(drawn).labelled;
            series->setPointLabelsVisible(labelled);
            // The undrawn line's width sets how far above a point its label stands;
            // it is stroked all the same (for the mouse), so only as wide as labels need.
            if (labelled) {
                QPen no_line = series->pen();
                no_line.setWidthF(2 * quantity.size + 2);
                series->setPen(no_line);
            }
            series->setPointLabelsColor(QColor(60, 60, 60));
            add_series(chart, series, drawn, swatch_of(QPen(Qt::NoPen), colour, {}));
            break;
        }
        case chart_form::pod_triangles:
        case chart_form::stars: {
            const QColor colour = quantity.form == chart_form::stars ? colour_of(quantity.colour) : pod_colour(drawn.unit);
            const int size = static_cast<int>(quantity.size);
            auto* series = new_marker_series(colour);
            series->setLightMarker(marker_image(quantity.form, colour, size));
            series->setMarkerSize(quantity.size);  // a light marker is drawn this wide
            add_series(chart, series, drawn,
                       swatch_of(QPen(Qt::NoPen), {}, marker_image(quantity.form, colour, size, qApp->devicePixelRatio())));
            break;
        }
    }
}

void history_charts::draw(const history_on_show& shown, const std::vector<int>& rows) {
    shown_ = &shown;
    dated_ = shown.dated;
    series_.clear();
    looks_.clear();
    pieces_.clear();
    dense_lines_.clear();
    y_axes_.clear();
    y_ranges_.clear();
    rings_.clear();
    tick_room_ = 0;

    const charted_points points = chart_points_of(shown.records, rows, shown.missing);

    // Built whole before the views get them: a chart on show lays itself out
    // again for every series and axis added.
    QChart* air = air_chart_ = new_chart("Air, per slave");
    QChart* soil = soil_chart_ = new_chart("Soil and water, per pod");

    for (QChart* chart : {air, soil}) {
        // Time is labelled at whole hours or days wherever the span starts: a
        // label per tick, at its place.
        QValueAxis* x = dated_ ? new QCategoryAxis : new QValueAxis;
        if (dated_) static_cast<QCategoryAxis*>(x)->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        else x->setTickType(QValueAxis::TicksDynamic);
        x->setLabelFormat("%d");
        x->setTitleText(dated_ ? "time" : "record (in order of the logs)");
        chart->addAxis(x, Qt::AlignBottom);
        (chart == air ? air_x_ : soil_x_) = x;
    }

    for (const series_points& drawn : points.series) {
        add_quantity_series(look_of(drawn.quantity->axis).chart == chart_id::air ? air : soil, drawn);
    }
    set_y_ranges();

    for (QChart* chart : {air, soil}) {
        const bool any = std::any_of(series_.begin(), series_.end(), [chart](const drawn_series& d) { return d.dense && d.series->chart() == chart; });
        if (!any) continue;
        auto* lines = dense_lines_[chart] = new dense_lines(*this, chart);
        lines->setZValue(dense_lines_z);
        QObject::connect(chart, &QChart::plotAreaChanged, chart, [lines] { lines->plot_moved(); });
        for (const drawn_series& d : series_) {
            if (!d.dense || d.series->chart() != chart) continue;
            QObject::connect(d.series, &QAbstractSeries::visibleChanged, chart, [lines] { lines->update(); });
        }
        QObject::connect(static_cast<QValueAxis*>(chart == air ? air_x_ : soil_x_), &QValueAxis::rangeChanged, chart, [lines] { lines->update(); });
    }

    set_whole_span(points);
    show_span(whole_span_);

    if (air->series().isEmpty()) air->setTitle("Air, per slave: nothing to draw");
    if (soil->series().isEmpty()) soil->setTitle("Soil and water, per pod: nothing to draw");
    QChart* old_air = air_view_->chart();
    QChart* old_soil = soil_view_->chart();
    air_view_->setChart(air);
    soil_view_->setChart(soil);
    delete old_air;
    delete old_soil;
    // Laying the charts out fitted their tick labels and axis titles to the
    // plots, which asks for another layout: done now, not after the first paint.
    for (QChart* chart : {air, soil}) chart->layout()->activate();
}

bool history_charts::update(const history_on_show& shown, const std::vector<int>& rows) {
    const span shown_before = shown_span_;
    const bool following = shown_span_ == whole_span_;
    charted_points points = chart_points_of(shown.records, rows, shown.missing);
    const bool same_looks = air_chart_ != nullptr && shown.dated == dated_ && points.series.size() == looks_.size() &&
                            std::equal(points.series.begin(), points.series.end(), looks_.begin(),
                                       [](const series_points& s, const series_look& look) { return look_of_series(s) == look; });
    if (!same_looks) {
        draw(shown, rows);
        if (!following) show_span(shown_before);
        return true;
    }
    shown_ = &shown;
    for (auto& [role, ring] : rings_) ring->clear();  // its record's number may have changed
    y_ranges_.clear();
    for (std::size_t i = 0; i < series_.size(); ++i) {
        drawn_series& drawn = series_[i];
        drawn.points = std::move(points.series[i].group.points);
        drawn.gaps = std::move(points.series[i].group.gaps);
        widen_y_range(looks_[i].quantity->axis, drawn.points);
        if (drawn.dense) continue;  // drawn by dense_lines, from `points`
        drawn.series->replace(qt_points_of(drawn.points));
        if (is_line(looks_[i].quantity->form)) break_at_gaps(i);
    }
    set_y_ranges();
    set_whole_span(points);
    show_span(following ? whole_span_ : shown_before);
    for (auto& [chart, lines] : dense_lines_) lines->update();
    // Laid out now, as when drawn: the axes' new labels would otherwise be
    // laid out after the next paint, and painted again.
    for (QChart* chart : {air_chart_, soil_chart_}) chart->layout()->activate();
    return false;
}

void history_charts::set_whole_span(const charted_points& points) {
    // One span for both charts, so that a moment stands at the same place in
    // each; a little wider than the points, so that no marker is cut at its edge.
    if (points.x_min <= points.x_max) {
        const double width = points.x_max - points.x_min;
        const double margin = dated_ ? std::max(width * 0.02, (shortest_time_span_ - width) / 2) : std::max(width * 0.02, 0.5);
        whole_span_ = {points.x_min - margin, points.x_max + margin};
    } else {
        whole_span_ = dated_ ? span{0, 86'400'000} : span{0, 1};
    }
}

void history_charts::set_y_ranges() {
    const auto range_of = [this](chart_axis role) {
        const auto it = y_ranges_.find(role);
        return it == y_ranges_.end() ? std::pair(double(NAN), double(NAN)) : it->second;
    };
    const water_ranges water = water_and_lane_ranges(range_of(chart_axis::water).second, range_of(chart_axis::events).first,
                                                     range_of(chart_axis::events).second);
    for (auto& [role, axis] : y_axes_) {
        auto* values = static_cast<QValueAxis*>(axis);
        // Set only when they change: an axis on show lays itself out, labels
        // and all, at each change, and charts updated in place keep their axes.
        if (role == chart_axis::water) {
            auto* amounts = static_cast<QCategoryAxis*>(axis);
            if (amounts->min() == water.water.low && amounts->max() == water.water.high && amounts->count() > 0) continue;
            amounts->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
            amounts->setRange(water.water.low, water.water.high);
            amounts->setStartValue(water.water.low);
            for (const QString& label : amounts->categoriesLabels()) amounts->remove(label);
            const double step = nice_step(water.water.high, 4);
            for (double at = 0; at <= water.water.high; at += step) amounts->append(QString::number(at), at);
        } else if (role == chart_axis::events) {
            values->setRange(water.lanes.low, water.lanes.high);
        } else if (const auto [low, high] = range_of(role); !std::isnan(low)) {
            const double margin = std::max((high - low) * 0.03, 0.5);
            // A quantity that cannot go below zero gets no axis below it. Its
            // nice numbers are worked out on a new axis off the charts, so that
            // they are those of the axis's first drawing.
            QValueAxis nice;
            nice.setRange(low >= 0 ? std::max(0.0, low - margin) : low - margin, high + margin);
            nice.applyNiceNumbers();
            if (values->min() != nice.min() || values->max() != nice.max()) values->setRange(nice.min(), nice.max());
            if (values->tickCount() != nice.tickCount()) values->setTickCount(nice.tickCount());
        }
    }
}

void history_charts::zoom(double factor, double centre) {
    const double shortest = dated_ ? shortest_time_span_ : shortest_record_span;
    const double whole = whole_span_.high - whole_span_.low;
    const double width = std::clamp((shown_span_.high - shown_span_.low) * factor, std::min(shortest, whole), whole);
    centre = std::clamp(centre, shown_span_.low, shown_span_.high);
    const double share = shown_span_.high > shown_span_.low ? (centre - shown_span_.low) / (shown_span_.high - shown_span_.low) : 0.5;
    const double low = centre - share * width;
    show_span({low, low + width});
}

void history_charts::pan(double by) { show_span({shown_span_.low + by, shown_span_.high + by}); }

void history_charts::show_whole_span() { show_span(whole_span_); }

void history_charts::show_span(span s) {
    // Kept inside the whole span, at its width; as wide, it is the whole span.
    const double width = std::min(s.high - s.low, whole_span_.high - whole_span_.low);
    s.low = std::clamp(s.low, whole_span_.low, whole_span_.high - width);
    s.high = s.low + width;
    shown_span_ = width < whole_span_.high - whole_span_.low ? s : whole_span_;
    for (QAbstractAxis* x : {air_x_, soil_x_}) {
        if (x != nullptr) static_cast<QValueAxis*>(x)->setRange(s.low, s.high);
    }
    tick_room_ = 0;
    fit_labels();
}

void history_charts::fit_labels() {
    if (air_x_ == nullptr || soil_x_ == nullptr) return;
    QChart* charts[] = {air_chart_, soil_chart_};
    double width = 0;
    for (QChart* chart : charts) {
        const double w = chart->plotArea().width();
        if (w > 0) width = width == 0 ? w : std::min(width, w);
    }
    // Before the first layout: as wide as the view.
    if (width == 0) width = std::max(air_view_->width() - 200, 200);
    const long long finest_step = finest_tick_step(shortest_time_span_);
    const int room = std::max(1, static_cast<int>(width / tick_label_room(air_x_->labelsFont(), finest_step < 60'000)));
    if (room != tick_room_) {
        tick_room_ = room;
        for (QAbstractAxis* x : {air_x_, soil_x_}) {
            auto* axis = static_cast<QValueAxis*>(x);
            if (!dated_) {
                axis->setTickAnchor(0);
                axis->setTickInterval(std::max(1.0, nice_step(shown_span_.high - shown_span_.low, room)));
                continue;
            }
            auto* time = static_cast<QCategoryAxis*>(x);
            for (const QString& label : time->categoriesLabels()) time->remove(label);
            time->setStartValue(shown_span_.low);
            const auto offset = qint64(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(shown_span_.low)).offsetFromUtc()) * 1000;
            const std::vector<time_tick> ticks = nice_time_ticks(shown_span_.low, shown_span_.high, offset, room, finest_step);
            for (std::size_t k = 0; k < ticks.size(); ++k) {
                const std::string_view format = ticks[k].format;
                const QString label = QDateTime::fromMSecsSinceEpoch(ticks[k].at)
                                          .toString(QString::fromLatin1(format.data(), static_cast<qsizetype>(format.size())));
                // The axis takes each label once, and "12:00" comes every day:
                // zero-width spaces tell them apart unseen.
                time->append(label + QString(static_cast<qsizetype>(k), QChar(0x200B)), static_cast<double>(ticks[k].at));
            }
        }
    }
    // A title longer than its axis is cut: the short one then.
    for (QChart* chart : charts) {
        for (QAbstractAxis* axis : chart->axes(Qt::Vertical)) {
            const auto role = std::find_if(y_axes_.begin(), y_axes_.end(), [axis](const auto& a) { return a.second == axis; });
            if (role == y_axes_.end() || look_of(role->first).title == nullptr) continue;
            const axis_look& look = look_of(role->first);
            const bool fits = QFontMetrics(axis->titleFont()).horizontalAdvance(look.title) + 8 <= chart->plotArea().height();
            const QString title = fits || chart->plotArea().height() <= 0 ? look.title : look.short_title;
            if (axis->titleText() != title) axis->setTitleText(title);
        }
    }
}

QImage history_charts::picture(QSize size, const QString& title) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont title_font = QApplication::font();
    title_font.setBold(true);
    title_font.setPixelSize(std::max(12, size.height() / 50));
    painter.setFont(title_font);
    const int title_height = QFontMetrics(title_font).height() * 2;
    painter.drawText(QRect(0, 0, size.width(), title_height), Qt::AlignCenter, title);

    for (auto& [role, ring] : rings_) ring->setVisible(false);
    // Each chart laid out at its share of the picture, drawn, and given back to its view.
    const int chart_height = (size.height() - title_height) / 2;
    int top = title_height;
    for (QChartView* view : {air_view_, soil_view_}) {
        QChart* chart = view->chart();
        const QSizeF on_screen = chart->size();
        chart->resize(QSizeF(size.width(), chart_height));
        chart->layout()->activate();
        fit_labels();
        chart->layout()->activate();
        view->scene()->render(&painter, QRectF(0, top, size.width(), chart_height),
                              QRectF(chart->pos(), QSizeF(size.width(), chart_height)));
        chart->resize(on_screen);
        chart->layout()->activate();
        top += chart_height;
    }
    tick_room_ = 0;
    fit_labels();
    for (auto& [role, ring] : rings_) ring->setVisible(true);
    return image;
}

int history_charts::record_near(const drawn_series& drawn, QPointF point) const {
    const std::vector<chart_point>& points = drawn.points;
    if (points.empty()) return -1;
    // The first point at or right of the mouse, and the nearer of it and the one before.
    const auto right = std::lower_bound(points.begin(), points.end(), point.x(), [](const chart_point& p, double x) { return p.x < x; });
    auto best = right == points.end() ? right - 1 : right;
    if (right != points.begin() && (right == points.end() || point.x() - (right - 1)->x < right->x - point.x())) best = right - 1;
    // A marker series still reacts along its undrawn line: only a marker names a record.
    const QXYSeries& s = *drawn.series;
    if (s.pen().style() == Qt::NoPen && s.chart() != nullptr) {
        const QPointF off = s.chart()->mapToPosition(point, drawn.series) - s.chart()->mapToPosition(QPointF(best->x, best->y), drawn.series);
        if (std::hypot(off.x(), off.y()) > marker_reach) return -1;
    }
    return best->record;
}

int history_charts::dense_record_at(const QChart* chart, QPointF at) const {
    int record = -1;
    double nearest = line_reach;
    for (const drawn_series& drawn : series_) {
        if (!drawn.dense || drawn.series->chart() != chart || !drawn.series->isVisible()) continue;
        const auto m = mapping_of(*drawn.series);
        if (!m || !m->plot.contains(at)) continue;
        // The segments that reach within `line_reach` pixels of the mouse's x.
        const auto by_x = [](const chart_point& p, double x) { return p.x < x; };
        const auto& points = drawn.points;
        auto first = std::lower_bound(points.begin(), points.end(), m->x_of(at.x() - line_reach), by_x);
        auto last = std::lower_bound(first, points.end(), m->x_of(at.x() + line_reach), by_x);
        if (first != points.begin()) --first;
        if (last != points.end()) ++last;
        for (auto p = first; p != last; ++p) {
            const QPointF a = m->at(p->x, p->y);
            const QPointF b = p + 1 != last ? m->at((p + 1)->x, (p + 1)->y) : a;
            const double d = distance_to_segment(at, a, b);
            if (d > nearest) continue;
            nearest = d;
            const bool nearer_a = p + 1 == last || QLineF(at, a).length() <= QLineF(at, b).length();
            record = nearer_a ? p->record : (p + 1)->record;
        }
    }
    return record;
}

void history_charts::add_rings() {
    // One per value axis, added last so that they stand over the points.
    for (auto& [role, axis] : y_axes_) {
        QChart* chart = air_chart_->axes().contains(axis) ? air_chart_ : soil_chart_;
        auto* ring = new QScatterSeries;
        ring->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        ring->setMarkerSize(20);
        ring->setColor(Qt::transparent);
        ring->setBorderColor(QColor(255, 120, 0));
        QPen pen(QColor(255, 120, 0), 3);
        ring->setPen(pen);
        chart->addSeries(ring);
        ring->attachAxis(chart == air_chart_ ? air_x_ : soil_x_);
        ring->attachAxis(axis);
        rings_[role] = ring;
    }
}

void history_charts::highlight(int record) {
    for (auto& [role, ring] : rings_) ring->clear();
    if (record < 0 || shown_ == nullptr) return;
    if (rings_.empty()) add_rings();
    const viewer_record& r = shown_->records[static_cast<std::size_t>(record)];
    const ardfunc::history_entry e = r.entry();
    for (const charted_quantity& quantity : charted_quantities) {
        if (quantity.event != e.event) continue;
        const auto it = rings_.find(quantity.axis);
        const double y = quantity.value(e);
        if (it != rings_.end() && std::isfinite(y)) it->second->append(r.x, y);
    }
}

}  // namespace viewer
