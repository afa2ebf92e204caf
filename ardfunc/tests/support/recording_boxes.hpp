// A message-box sink that remembers what a user would have seen, in order.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ardfunc/message_boxes.hpp"

namespace test_support {

struct box {
    ardfunc::box_kind kind;
    std::string title;
    std::string text;
    // Compares kind, title and text, so a right text under the wrong kind still fails a test.
    bool operator==(const box&) const = default;
};

// GoogleTest finds this operator through the namespace of box and uses it to print readable boxes
// when a comparison fails.
inline std::ostream& operator<<(std::ostream& os, const box& b) {
    const char* kind = b.kind == ardfunc::box_kind::information ? "info"
                       : b.kind == ardfunc::box_kind::warning   ? "warning"
                                                                : "error";
    return os << '[' << kind << "] " << b.title << ": " << b.text;
}

// Together with warning and error below, keeps expected lists short; the strings are taken by
// value so that they can be moved in.
inline box info(std::string title, std::string text) {
    return {ardfunc::box_kind::information, std::move(title), std::move(text)};
}
inline box warning(std::string title, std::string text) {
    return {ardfunc::box_kind::warning, std::move(title), std::move(text)};
}
inline box error(std::string title, std::string text) {
    return {ardfunc::box_kind::error, std::move(title), std::move(text)};
}

class recording_boxes final : public ardfunc::message_boxes {
public:
    recording_boxes() : installed_(*this) {}
    void show(ardfunc::box_kind kind, const std::string& title, const std::string& text) override {
        shown.push_back({kind, title, text});
    }
    // Kept apart from shown, so a test that compares the boxes is not disturbed by progress steps.
    void progress(int fetched, int total) override { progress_seen.emplace_back(fetched, total); }

    std::vector<box> shown;
    std::vector<std::pair<int, int>> progress_seen;

private:
    // Declared last on purpose of order: members are built from top to bottom and destroyed in
    // reverse, so both lists exist for as long as this member does.
    ardfunc::scoped_message_boxes installed_;
};

}  // namespace test_support
