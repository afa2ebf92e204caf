/*
 * Routes messages for the user to one installed sink, which writes to standard error until another
 * is put in its place. The sink is a plain global pointer without a lock, so installing and
 * showing must not run at the same time on different threads.
 */
#include "ardfunc/message_boxes.hpp"

#include <iostream>

namespace ardfunc {
namespace {

const char* kind_name(box_kind kind) {
    switch (kind) {
        case box_kind::information: return "info";
        case box_kind::warning: return "warning";
        case box_kind::error: return "error";
    }
    // Reached only by a value outside the three enumerators.
    return "?";
}

class stderr_boxes final : public message_boxes {
public:
    void show(box_kind kind, const std::string& title, const std::string& text) override {
        std::cerr << '[' << kind_name(kind) << "] " << title << ": " << text << '\n';
    }
};

stderr_boxes default_boxes;
message_boxes* installed = &default_boxes;

}  // namespace

// Null brings the standard error sink back. Nothing is owned here: boxes must outlive its
// installation, and passing the returned pointer in later restores the earlier sink.
message_boxes* install_message_boxes(message_boxes* boxes) {
    message_boxes* previous = installed;
    installed = boxes != nullptr ? boxes : &default_boxes;
    return previous;
}

message_boxes& current_message_boxes() { return *installed; }

void show_information(const std::string& title, const std::string& text) {
    installed->show(box_kind::information, title, text);
}
void show_warning(const std::string& title, const std::string& text) {
    installed->show(box_kind::warning, title, text);
}
void show_error(const std::string& title, const std::string& text) {
    installed->show(box_kind::error, title, text);
}

}  // namespace ardfunc
