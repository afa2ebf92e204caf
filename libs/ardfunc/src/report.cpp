// SPDX-License-Identifier: MIT
// The one presentation step from outcomes to messages.
#include "ardfunc/report.hpp"

namespace ardfunc {

namespace {

using namespace protocol;

message information(std::string_view title, std::string text) {
    return {box_kind::information, std::string(title), std::move(text)};
}
message warning(std::string_view title, std::string text) {
    return {box_kind::warning, std::string(title), std::move(text)};
}

// Each failed dump starts with the same words, and the reason is added after them.
std::string dump_failure(std::string_view why) { return std::string(texts::dump_failed) + std::string(why); }

// "The unit's history position is 0, below 44, where its first record begins: it holds no
// records, so the log is empty."
std::string empty_history(const dump_outcome& outcome) {
    const int first = first_record(outcome.form);
    std::string text = std::string(texts::empty_history_position) + std::to_string(outcome.position);
    // The clause is true only below the first record. A position exactly at the first record also
    // means no records, and then the text goes straight to its end.
    if (outcome.position < first) {
        text += std::string(texts::empty_history_below) + std::to_string(first) + std::string(texts::empty_history_first);
    }
    return text + std::string(texts::empty_history_end);
}

// What a position that ended a dump says, beside "Wrong massage.": the truth
// where the position tells it; empty where it does not.
std::string wrong_position_text(const dump_outcome& outcome) {
    const std::string position = std::to_string(outcome.position);
    // The unit's form matters here, because a position is judged against the layout of that form.
    switch (wrong_position_of(outcome.form, outcome.position)) {
        case wrong_position::none: return "";
        case wrong_position::too_many_records:
            return "The unit reports " + std::to_string(records_at_position(outcome.form, outcome.position)) +
                   " records (history position " + position + "); a dump can fetch at most " +
                   std::to_string(max_records) + ".";
        // The records are counted with the slave form, not outcome.form, since this case reads the
        // position as a slave's.
        case wrong_position::slave_asked_as_master:
            return "The history position " + position + " is a slave's (" + std::to_string(slave_first_record) +
                   " + 16 × " + std::to_string(records_at_position(unit_form::slave, outcome.position)) +
                   " records), not a master's: this is a slave, whose history is dumped with its own 3-byte requests.";
    }
    return "";
}

}  // namespace

std::string message_line(const message& m) {
    // A kind that is neither information nor warning is tagged as an error.
    const char* tag = m.kind == box_kind::information ? "info" : m.kind == box_kind::warning ? "warning" : "error";
    // Details follow after one space, and only when there are some, so a line without them has no
    // trailing blank.
    return std::string("[") + tag + "] " + m.title + ": " + m.text + (m.details.empty() ? "" : " " + m.details);
}

std::ostream& operator<<(std::ostream& os, const message& m) { return os << message_line(m); }

// Speaks only of the reading itself. A received reply gives an empty list, and the other reports
// start from this list and add their verdict to it.
std::vector<message> report(const reply_outcome& outcome) {
    switch (outcome.status) {
        case reply_status::received: return {};
        case reply_status::no_reply: return {warning(texts::reader_title, std::string(texts::no_response))};
        case reply_status::zero_length: return {warning(texts::reader_title, std::string(texts::zero_length))};
        // The count includes the length byte, which read_from_master stores first: a length byte
        // and two more bytes before a time-out are reported as 3.
        case reply_status::corrupt:
            return {warning(texts::reader_title,
                            std::string(texts::corrupt_before_count) + std::to_string(outcome.bytes.size()) + ".")};
    }
    return {};
}

// The reader's message comes before the command's. No reply therefore gives two warnings, while a
// well-read refusal gives just the command's failure text.
std::vector<message> report(const command_outcome& outcome) {
    std::vector<message> shown = report(outcome.reply);
    if (outcome.acknowledged()) {
        // The stored values fill the pod number into texts that have a place for it.
        shown.push_back(information(texts::success_title, protocol::success_text(*outcome.command, outcome.values)));
    } else {
        shown.push_back(warning(texts::failed_title, outcome.command->failure_text));
    }
    return shown;
}

// Begins with what the last reply says about reading, then adds one message for the dump's result.
// The two can differ in subject: a reply may be read without trouble and still hold a position
// that ends the dump.
std::vector<message> report(const dump_outcome& outcome) {
    std::vector<message> shown = report(outcome.last_reply);
    switch (outcome.result) {
        case dump_result::dumped:
            shown.push_back(information(texts::success_title, std::string(texts::dumped)));
            // An empty history is still a success, so the explanation goes into the details and
            // the kind of box stays information. It must come after the push_back, since back()
            // has to be the message just added.
            if (outcome.total == 0) shown.back().details = empty_history(outcome);
            break;
        case dump_result::no_reply:
            shown.push_back(warning(texts::failed_title, dump_failure(texts::dump_no_response)));
            break;
        case dump_result::wrong_message:
            shown.push_back(warning(texts::failed_title, dump_failure(texts::dump_wrong_message)));
            // These details stay empty when the position does not explain the failure.
            shown.back().details = wrong_position_text(outcome);
            break;
        case dump_result::log_not_written:
            shown.push_back(warning(texts::failed_title,
                                    dump_failure(std::string(texts::dump_cannot_write) + outcome.write_error + ".")));
            break;
    }
    return shown;
}

}  // namespace ardfunc
