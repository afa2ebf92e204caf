// SPDX-License-Identifier: GPL-3.0-or-later
// What a set of charts shows, without a widget: charts stacked on one time
// axis, their value axes and series, the span on show (zoomed, panned), the
// selection's rings. Views paint it (chart_view); chart_set ties it to them.
#pragma once

#include <QString>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "charts/chart_frame.hpp"
#include "charts/series.hpp"

namespace charts {

class chart_scene {
public:
    // Charts under `titles`, from the top, with `axes` (each naming its chart).
    chart_scene(std::vector<QString> titles, std::vector<axis_spec> axes);
    virtual ~chart_scene() = default;
    chart_scene(const chart_scene&) = delete;
    chart_scene& operator=(const chart_scene&) = delete;

    std::size_t chart_count() const { return contents_.size(); }
    const std::vector<axis_spec>& axes() const { return axes_; }

    // How a new list of series treats the span on show.
    enum class span_rule {
        whole,   // shows the whole span
        follow,  // follows the whole span while that is shown, and otherwise
                 // stays where the user zoomed or panned it (cut to the new whole span)
    };
    // Replaces every series, in the order given (the legend's). A series
    // named as one before keeps whether it is shown, and its look while that
    // stays the same. `extent` is the span of x the series are about, at
    // least that of their points (a caller may know of moments where nothing
    // is drawn); `dated`: x is time in ms since the epoch, else a place
    // counted from 1. True when the legend changed (names or swatches).
    bool set_series(std::vector<series> all, chart_span extent, bool dated, span_rule rule);
    // Hands the series over, for a caller that changes a few of them before
    // giving them back with set_series: each keeps what was worked out for it.
    std::vector<series> take_series();
    const std::vector<series>& all_series() const { return series_; }
    // Shows or hides all_series()[index], as a legend's tick does.
    void set_visible(std::size_t index, bool visible);

    void set_rings(std::vector<ring> rings);
    const std::vector<ring>& rings() const { return rings_; }

    // The span on show in every chart, and the whole span of what is drawn.
    chart_span shown_span() const { return shown_span_; }
    chart_span whole_span() const { return whole_span_; }
    bool dated() const { return dated_; }
    // Narrows (factor < 1) or widens the span about `centre`, which stays
    // where it stands (a centre outside the span is its nearer edge, so that
    // the wheel over an axis never moves the span); never beyond the whole
    // span, nor narrower than the shortest time span or a few places.
    void zoom(double factor, double centre);
    // Moves the span by `by`, within the whole span.
    void pan(double by);
    void show_whole_span();
    // Shows `s`, moved and cut to lie within the whole span.
    void show_span(chart_span s);
    // The narrowest time span zoomed to; the whole span is at least that
    // wide, so that a lone point shows that much around it. Takes effect at
    // the next set_series.
    void set_shortest_time_span(double ms) { shortest_time_span_ = ms; }

    // What the upper chart says while nothing at all is drawn; the charts
    // then show no axes.
    void set_empty_text(const QString& text);
    // What a chart says when the others have series and it has none.
    void set_nothing_text(const QString& text);
    // The title under the labels of an x that is not time.
    void set_place_title(const QString& text);

    // What one chart holds, as its view lays it out.
    const chart_content& content(std::size_t chart) const { return contents_[chart]; }

    // Called with the key of the point under the mouse (or -1 when it
    // leaves), and with a clicked point's key.
    std::function<void(int)> on_hover;
    std::function<void(int)> on_click;

protected:
    // Chart `chart` must be laid out anew (`layout`), or only painted again.
    virtual void changed(std::size_t chart, bool layout);

private:
    void fill_contents();
    void set_whole_span(chart_span extent);
    void all_changed(bool layout);

    std::vector<QString> titles_;
    std::vector<axis_spec> axes_;
    std::vector<series> series_;
    // While series are handed over: whether there were none, and their legend.
    bool taken_ = false, taken_none_ = false;
    std::vector<std::pair<QString, qint64>> taken_legend_;
    std::vector<chart_content> contents_;
    std::vector<ring> rings_;
    QString empty_text_, nothing_text_ = "Nothing to draw", place_title_;
    bool dated_ = false;
    chart_span whole_span_{0, 1}, shown_span_{0, 1};
    double shortest_time_span_ = 10 * 60'000.0;
};

}  // namespace charts
