// The message-box seam: each program installs its own boxes once at start.
#pragma once

#include <string>

namespace ardfunc {

enum class box_kind { information, warning, error };

class message_boxes {
public:
    virtual ~message_boxes() = default;
    // Modal: returns once the user has closed the box.
    virtual void show(box_kind kind, const std::string& title, const std::string& text) = 0;
    // Records fetched so far out of the total during a history dump; a
    // program that shows no progress keeps this no-op.
    virtual void progress(int fetched, int total) { (void)fetched; (void)total; }
};

// Installs the boxes every operation reports through and returns the ones
// installed before. nullptr restores the default, which prints to stderr so
// that no report is ever lost silently.
message_boxes* install_message_boxes(message_boxes* boxes);
message_boxes& current_message_boxes();

void show_information(const std::string& title, const std::string& text);
void show_warning(const std::string& title, const std::string& text);
void show_error(const std::string& title, const std::string& text);

// Installs boxes for one scope (a test, a command-line run).
class scoped_message_boxes {
public:
    explicit scoped_message_boxes(message_boxes& boxes) : previous_(install_message_boxes(&boxes)) {}
    ~scoped_message_boxes() { install_message_boxes(previous_); }
    scoped_message_boxes(const scoped_message_boxes&) = delete;
    scoped_message_boxes& operator=(const scoped_message_boxes&) = delete;

private:
    message_boxes* previous_;
};

}  // namespace ardfunc
