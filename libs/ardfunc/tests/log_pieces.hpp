// SPDX-License-Identifier: MIT
// A log's text handed to a reader in pieces of random sizes, as a file may
// come: cut anywhere, and finely wherever a line's end is near.
#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <string_view>
#include <vector>

namespace ardfunc_tests {

// A log_text_source over `text`: each read takes from 1 to `largest` bytes,
// at random. Far from a line's end, pieces that small would only look through
// the same unfinished line again and again (seconds for a line of 64 KiB under
// Wine): there a read takes the text up to `near_end` bytes before the end.
class log_pieces {
public:
    static constexpr std::size_t near_end = 300;

    log_pieces(std::string_view text, std::size_t largest, std::mt19937& random)
        : text_(text), largest_(largest), random_(random) {
        for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1)) {
            line_ends_.push_back(at);
        }
        line_ends_.push_back(text.size());
    }

    std::size_t operator()(char* into, std::size_t room) {
        while (line_ends_[next_end_] < at_) ++next_end_;
        std::size_t size = std::uniform_int_distribution<std::size_t>(1, largest_)(random_);
        if (const std::size_t to_end = line_ends_[next_end_] - at_; to_end > near_end + largest_) {
            size = to_end - near_end;
        }
        size = std::min({size, room, text_.size() - at_});
        std::copy_n(text_.data() + at_, size, into);
        at_ += size;
        return size;
    }

private:
    std::string_view text_;
    std::size_t largest_;
    std::mt19937& random_;
    std::vector<std::size_t> line_ends_;  // each '\n', then the text's end
    std::size_t next_end_ = 0;
    std::size_t at_ = 0;
};

}  // namespace ardfunc_tests
