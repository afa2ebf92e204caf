// The history dump: the position, each record, then the log written whole.
#include "ardfunc/history_dump.hpp"

#include <ctime>

#include "ardfunc/history_log_store.hpp"
#include "ardfunc/protocol.hpp"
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
dump_result judged(const reply_outcome& r, byte expected_length) {
    if (!r.buf()) return dump_result::no_reply;
    if (!is_complete(r.buf()) || r.bytes.front() != expected_length) return dump_result::wrong_message;
    return dump_result::dumped;
}

}  // namespace

dump_outcome dump_history_into(ser_com& ser_com, bool slave, const std::filesystem::path& folder,
                               const dump_progress& progress) {
    const unit_form form = slave ? unit_form::slave : unit_form::master;
    dump_outcome outcome;
    outcome.last_reply = send_and_read(ser_com, request(form, position_step, 0));
    outcome.result = judged(outcome.last_reply, position_reply_length);
    if (!outcome.dumped()) return outcome;
    const frame& p = outcome.last_reply.bytes;
    const long long his_point = int_recalc(p[1], p[2]);
    // A position before the first record cannot end a run of records: it is
    // corrupt, or the other form's unit answered. Dumping it as an empty
    // history would invite erasing a history that was never saved.
    const long long his_msg_count = (his_point - first_record(form)) / static_cast<long long>(record_size);
    if (his_point < first_record(form) || his_msg_count > max_records) {
        outcome.result = dump_result::wrong_message;
        return outcome;
    }

    outcome.total = static_cast<int>(his_msg_count);
    if (progress && outcome.total > 0) progress(0, outcome.total);
    for (int k = 0; k < outcome.total; ++k) {
        outcome.last_reply = send_and_read(ser_com, request(form, record_step, static_cast<byte>(k)));
        outcome.result = judged(outcome.last_reply, record_reply_length);
        // A failed record discards the ones before it: no partial log.
        if (!outcome.dumped()) return outcome;
        history_record record;
        std::copy(outcome.last_reply.bytes.begin() + 1, outcome.last_reply.bytes.end() - 1, record.begin());
        outcome.records.push_back(record);
        if (progress) progress(k + 1, outcome.total);
    }

    try {
        outcome.log = save_history_log(folder, platform::local_time(std::time(nullptr)), outcome.records);
    } catch (const log_write_error& e) {
        outcome.result = dump_result::log_not_written;
        outcome.write_error = e.what();
    }
    return outcome;
}

dump_outcome dump_history(ser_com& ser_com, bool slave) { return dump_history_into(ser_com, slave, {}); }

}  // namespace ardfunc
