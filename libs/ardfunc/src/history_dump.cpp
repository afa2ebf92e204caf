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

// Completes, with zero bytes, a request that a slave holds the rest of, until
// it answers; the answer is dropped. A unit that never answers costs one read
// time-out a byte, for at most a master request's length.
void complete_held_request(ser_com& port) {
    for (std::size_t sent = 0; sent < master_frame_length; ++sent) {
        port.write(frame{0});
        if (read_from_master(port).status != reply_status::no_reply) return;
    }
}

}  // namespace

long long records_at_position(unit_form form, int position) {
    return std::max(0LL, (static_cast<long long>(position) - first_record(form)) / static_cast<long long>(record_size));
}

bool is_slave_position(int position) {
    return position >= slave_first_record && (position - slave_first_record) % static_cast<int>(record_size) == 0;
}

wrong_position wrong_position_of(unit_form form, int position) {
    if (position < 0) return wrong_position::none;
    if (form == unit_form::master && is_slave_position(position)) return wrong_position::slave_asked_as_master;
    if (records_at_position(form, position) > max_records) return wrong_position::too_many_records;
    return wrong_position::none;
}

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
    const long long his_msg_count = records_at_position(form, outcome.position);
    switch (wrong_position_of(form, outcome.position)) {
        case wrong_position::none: break;
        case wrong_position::slave_asked_as_master:
            complete_held_request(port);
            outcome.result = fetch_result::wrong_message;
            return outcome;
        case wrong_position::too_many_records:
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
