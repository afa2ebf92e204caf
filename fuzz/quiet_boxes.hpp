// Message boxes that nobody sees, counted, so that fuzzing runs unattended.
#pragma once

#include <string>

#include "ardfunc/message_boxes.hpp"

struct quiet_boxes final : ardfunc::message_boxes {
    quiet_boxes() : installed(*this) {}
    void show(ardfunc::box_kind kind, const std::string& t, const std::string& text) override {
        last_kind = kind;
        last_title = t;
        last_text = text;
        ++shown;
    }
    ardfunc::box_kind last_kind = ardfunc::box_kind::error;
    std::string last_title, last_text;
    int shown = 0;
    ardfunc::scoped_message_boxes installed;
};
