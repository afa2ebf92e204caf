// Message boxes as lines on standard output, for scripts.
#pragma once

#include <ostream>

#include "ardfunc/message_boxes.hpp"

namespace podctl {

class line_boxes final : public ardfunc::message_boxes {
public:
    // Progress goes to `progress_out` only when `show_progress`.
    line_boxes(std::ostream& out, std::ostream& progress_out, bool show_progress)
        : out_(out), progress_out_(progress_out), show_progress_(show_progress) {}

    void show(ardfunc::box_kind kind, const std::string& title, const std::string& text) override;
    void progress(int fetched, int total) override;

    bool success_shown() const { return success_shown_; }

private:
    std::ostream& out_;
    std::ostream& progress_out_;
    bool show_progress_;
    bool success_shown_ = false;
};

}  // namespace podctl
