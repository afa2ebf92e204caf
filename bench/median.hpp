// SPDX-License-Identifier: GPL-3.0-or-later
// The figure every benchmark reports over its repeated runs.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
