// SPDX-License-Identifier: GPL-3.0-or-later
// The gaps in each slave's and pod's readings.
#include "viewer/reading_gaps.hpp"

#include <algorithm>
#include <thread>

namespace viewer {

namespace {

// Finds stretches where a unit's readings stay away much longer than its own usual spacing. Record
// indices are first grouped by unit, then each unit is put in order of time and its steps are
// compared with their median. Large histories share the units among several threads, each unit's
// result having a slot of its own, and the results are joined in unit order.
double median_of(std::vector<double>& values) {
    // The values must not be empty, and they are left reordered. An even count gives the upper
    // middle: 1, 2, 3, 10 gives 3.
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

void records_of_units::add(unit_ref unit, int record) {
    // Kind 1 with number 5 takes slot 1 * 256 + 5 = 261, which for_each turns back by dividing by
    // 256. Other numbers would land in another kind's slots or outside, so they go to the map.
    if (unit.number >= 0 && unit.number < 256) {
        packed_[static_cast<std::size_t>(unit.kind * 256 + unit.number)].push_back(record);
    } else {
        others_[unit].push_back(record);
    }
}

void records_of_units::for_each(const std::function<void(unit_ref, std::vector<int>&)>& visit) {
    std::map<unit_ref, std::vector<int>*> in_order;
    for (std::size_t u = 0; u < packed_.size(); ++u) {
        if (!packed_[u].empty()) in_order[{unit_ref::kind_type(u / 256), static_cast<int>(u % 256)}] = &packed_[u];
    }
    for (auto& [unit, records] : others_) in_order[unit] = &records;
    for (auto& [unit, records] : in_order) visit(unit, *records);
}

void find_gaps(history_on_show& shown) {
    records_of_units units;
    for (std::size_t i = 0; i < shown.records.size(); ++i) {
        if (const auto unit = shown.records[i].unit()) units.add(*unit, static_cast<int>(i));
    }
    find_gaps(shown, units);
}

void find_gaps(history_on_show& shown, records_of_units& units) {
    shown.gaps.clear();
    if (!shown.dated) return;
    // Each unit apart, a few on threads of their own; the gaps then in the units' order.
    std::vector<std::pair<unit_ref, std::vector<int>*>> of_units;
    // These pointers lead into `units`, whose lists are sorted in place, so it must not change
    // until the search is done.
    units.for_each([&](unit_ref unit, std::vector<int>& indices) { of_units.emplace_back(unit, &indices); });
    std::vector<std::vector<reading_gap>> found(of_units.size());
    const auto x_of = [&](int i) { return shown.records[static_cast<std::size_t>(i)].x; };
    const auto find = [&](std::size_t u) {
        const unit_ref unit = of_units[u].first;
        std::vector<int>& indices = *of_units[u].second;
        // Logs need not follow one another in time.
        const auto earlier = [&](int a, int b) { return x_of(a) < x_of(b); };
        // Stable, so records of the same time keep their order.
        if (!std::is_sorted(indices.begin(), indices.end(), earlier)) std::stable_sort(indices.begin(), indices.end(), earlier);
        // Readings of the same minute say nothing of the usual spacing.
        std::vector<double> spacings;
        for (std::size_t k = 1; k < indices.size(); ++k) {
            const double d = x_of(indices[k]) - x_of(indices[k - 1]);
            if (d > 0) spacings.push_back(d);
        }
        if (spacings.size() < static_cast<std::size_t>(min_spacings_for_gaps)) return;
        // One long pause hardly moves a median: steps of 10, 10, 10 and 60 still give 10, while
        // their mean is 22.5.
        const double longest_usual = gap_factor * median_of(spacings);
        for (std::size_t k = 1; k < indices.size(); ++k) {
            if (x_of(indices[k]) - x_of(indices[k - 1]) > longest_usual) found[u].push_back({unit, indices[k - 1], indices[k]});
        }
    };
    std::atomic<std::size_t> next{0};
    const auto find_some = [&] {
        // The atomic counter gives each unit to one thread only.
        for (std::size_t u = next++; u < of_units.size(); u = next++) find(u);
    };
    {
        const std::size_t helpers = shown.records.size() < 100'000 ? 0 : std::min<std::size_t>(3, of_units.size());
        // The threads are joined where this block ends, before `found` is read.
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(find_some);
        find_some();
    }
    for (const auto& gaps : found) {
        for (const reading_gap& g : gaps) {
            shown.gaps.push_back(g);
            const double from = x_of(g.before), to = x_of(g.after);
            // Marks the middle of the gap: from 100 to 160 gives 130.
            shown.missing.push_back({(from + to) / 2, g.unit});
        }
    }
}

}  // namespace viewer
