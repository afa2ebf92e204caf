// SPDX-License-Identifier: MIT
// The history dump: the position, each record, then the log written whole.
#include "ardfunc/history_dump.hpp"

#include <algorithm>
#include <ctime>

#include "ardfunc/history_log_store.hpp"
#include "ardfunc/wire_values.hpp"
#include "platform.hpp"

namespace ardfunc {

namespace {

using namespace protocol;

frame request(unit_form form, byte step, byte k) {
    frame send_d(frame_length(form), 0);
    send_d[0] = history_code;
    send_d[1] = step;
    send_d[2] = k;
    return send_d;
}

// No usable reply at all, or one that is not what was asked for.
fetch_result judged(const reply_outcome& r, byte expected_length) {
    if (!r.buf()) return fetch_result::no_reply;
    if (!is_complete(r.buf()) || r.bytes.front() != expected_length) return fetch_result::wrong_message;
    return fetch_result::fetched;
}

dump_result dump_result_of(fetch_result result) {
    switch (result) {
        case fetch_result::fetched: break;
        case fetch_result::no_reply: return dump_result::no_reply;
        case fetch_result::wrong_message: return dump_result::wrong_message;
    }
    return dump_result::dumped;
}

}  // namespace

fetch_outcome fetch_history(ser_com& port, unit_form form, const dump_progress& progress) {
    fetch_outcome outcome;
    outcome.form = form;
    outcome.last_reply = send_and_read(port, request(form, position_step, 0));
    outcome.result = judged(outcome.last_reply, position_reply_length);
    if (!outcome.fetched()) return outcome;
    const frame& p = outcome.last_reply.bytes;
    const long long his_point = int_recalc(p[1], p[2]);
    outcome.position = static_cast<int>(his_point);
    // A position below the first record is a count below zero: an empty
    // history, as a unit that reports 0 once erased has. The report names the
    // position, so that one from the other form's unit is noticed.
    const long long his_msg_count =
        std::max(0LL, (his_point - first_record(form)) / static_cast<long long>(record_size));
    if (his_msg_count > max_records) {
        outcome.result = fetch_result::wrong_message;
        return outcome;
    }

    outcome.total = static_cast<int>(his_msg_count);
    if (progress && outcome.total > 0) progress(0, outcome.total);
    for (int k = 0; k < outcome.total; ++k) {
        outcome.last_reply = send_and_read(port, request(form, record_step, static_cast<byte>(k)));
        outcome.result = judged(outcome.last_reply, record_reply_length);
        if (!outcome.fetched()) return outcome;
        history_record record;
        std::copy(outcome.last_reply.bytes.begin() + 1, outcome.last_reply.bytes.end() - 1, record.begin());
        outcome.records.push_back(record);
        if (progress) progress(k + 1, outcome.total);
    }
    return outcome;
}

saved_log save_history(const std::vector<history_record>& records, const std::filesystem::path& folder) {
    saved_log saved;
    try {
        saved.path = save_history_log(folder, platform::local_time(std::time(nullptr)), records);
    } catch (const log_write_error& e) {
        saved.write_error = e.what();
    }
    return saved;
}

dump_outcome dump_history_into(ser_com& port, unit_form form, const std::filesystem::path& folder,
                               const dump_progress& progress) {
    fetch_outcome fetched = fetch_history(port, form, progress);
    dump_outcome outcome{dump_result_of(fetched.result), std::move(fetched.last_reply), form, fetched.position,
                         fetched.total, std::move(fetched.records), {}, {}};
    // A failed record discards the ones before it: no partial log.
    if (!outcome.dumped()) return outcome;
    saved_log saved = save_history(outcome.records, folder);
    if (!saved.saved()) outcome.result = dump_result::log_not_written;
    outcome.log = std::move(saved.path);
    outcome.write_error = std::move(saved.write_error);
    return outcome;
}

dump_outcome dump_history(ser_com& ser_com, bool slave) {
    return dump_history_into(ser_com, slave ? unit_form::slave : unit_form::master, {});
}

}  // namespace ardfunc
