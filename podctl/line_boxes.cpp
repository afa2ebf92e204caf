/*
 * Prints message boxes as tagged lines on one stream and, when enabled, a progress counter on
 * another.
 */
#include "line_boxes.hpp"

namespace podctl {

void line_boxes::show(ardfunc::box_kind kind, const std::string& title, const std::string& text) {
    const char* tag = kind == ardfunc::box_kind::information ? "info"
                      : kind == ardfunc::box_kind::warning   ? "warning"
                                                             : "error";
    // Stays set: a later warning or error does not clear it.
    if (kind == ardfunc::box_kind::information) success_shown_ = true;
    out_ << '[' << tag << "] " << title << ": " << text << std::endl;
}

void line_boxes::progress(int fetched, int total) {
    if (!show_progress_) return;
    // The carriage return lets each count overwrite the last; 5 of 5 ends the line.
    progress_out_ << "\rrecord " << fetched << " of " << total << (fetched >= total ? "\n" : "") << std::flush;
}

}  // namespace podctl
