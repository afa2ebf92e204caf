// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include "ardfunc/parameters.hpp"
#include "ardfunc/wire_values.hpp"

using namespace ardfunc;

TEST(WireValues, SplitAndRecalcRoundTrip) {
    struct row { long long value; int lsb, msb; };
    // 1000 is 3 × 256 + 232, so it splits into 232 and 3. 255 and 256 stand on either side of the
    // carry into the high byte, 0 and 65535 at the ends of the range.
    for (const row r : {row{1000, 232, 3}, row{255, 255, 0}, row{256, 0, 1}, row{0, 0, 0}, row{65535, 255, 255}}) {
        const auto [lsb, msb] = int_split(r.value);
        EXPECT_EQ(lsb, r.lsb) << r.value;
        EXPECT_EQ(msb, r.msb) << r.value;
        EXPECT_EQ(int_recalc(lsb, msb), r.value);
    }
}

TEST(WireValues, SplitRefusesWhatDoesNotFitTwoBytes) {
    // The first values outside each end of 0–65535.
    EXPECT_THROW(int_split(-1), parameter_out_of_range);
    EXPECT_THROW(int_split(65536), parameter_out_of_range);
}

TEST(WireValues, FloatsAreLittleEndianSingles) {
    EXPECT_EQ(byte_to_float({0, 0, 128, 63}), 1.0);
    EXPECT_EQ(byte_to_float({0, 0, 192, 63}), 1.5);
    EXPECT_EQ(byte_to_float({0, 0, 32, 192}), -2.5);
    // NaN equals nothing, itself included, so isnan has to check it.
    EXPECT_TRUE(std::isnan(byte_to_float({0, 0, 192, 127})));
    // Widened without change: the single nearest 23.57, not 23.57 itself.
    EXPECT_EQ(byte_to_float({92, 143, 188, 65}), static_cast<double>(23.57f));
}
