#include "ardfunc/history_dump.hpp"

#include <ctime>
#include <vector>

#include "ardfunc/history_file.hpp"
#include "ardfunc/history_log_store.hpp"
#include "ardfunc/message_boxes.hpp"
#include "ardfunc/reply.hpp"
#include "ardfunc/wire_values.hpp"
#include "platform.hpp"

namespace ardfunc {

namespace {

// The record number travels in one byte.
constexpr long long max_records = 256;

frame request(bool slave, byte step, byte k) {
    if (slave) return {13, step, k};
    return {13, step, k, 0, 0, 0, 0};
}

std::nullopt_t failed(const char* why) {
    show_warning("Failed", std::string("Dump history has failed. ") + why);
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> dump_history_into(ser_com& ser_com, bool slave,
                                                       const std::filesystem::path& folder) {
    ser_com.discard_pending_input();
    ser_com.write(request(slave, 0, 0));
    const reply position = read_from_master(ser_com);
    if (!position) return failed("No response.");
    if (!is_complete(position) || position->size() != 4) return failed("Wrong massage.");
    const frame& p = *position;
    const long long his_point = int_recalc(p[1], p[2]);
    const long long first_record = slave ? 4 : 44;
    // A position before the first record cannot end a run of records: it is
    // corrupt, or the other form's unit answered. Dumping it as an empty
    // history would invite erasing a history that was never saved.
    if (his_point < first_record) return failed("Wrong massage.");
    const long long his_msg_count = (his_point - first_record) / 16;
    if (his_msg_count > max_records) return failed("Wrong massage.");

    std::vector<history_record> buf_fullhis;
    const int total = static_cast<int>(his_msg_count);
    if (total > 0) current_message_boxes().progress(0, total);
    for (int k = 0; k < total; ++k) {
        ser_com.discard_pending_input();
        ser_com.write(request(slave, 1, static_cast<byte>(k)));
        const reply resp_masg = read_from_master(ser_com);
        // Without a box here nobody could tell that no log was written.
        if (!resp_masg) return failed("No response.");
        if (!is_complete(resp_masg) || resp_masg->size() != 18) return failed("Wrong massage.");
        const frame& r = *resp_masg;
        history_record chank;
        std::copy(r.begin() + 1, r.end() - 1, chank.begin());
        buf_fullhis.push_back(chank);
        current_message_boxes().progress(k + 1, total);
    }

    std::filesystem::path log;
    try {
        log = save_history_log(folder, platform::local_time(std::time(nullptr)), buf_fullhis);
    } catch (const log_write_error& e) {
        show_warning("Failed", std::string("Dump history has failed. Can't write ") + e.what() + ".");
        return std::nullopt;
    }
    show_information("Success", "History log dumped.");
    return log;
}

int dump_history(ser_com& ser_com, bool slave) { return dump_history_into(ser_com, slave, {}) ? 0 : 1; }

}  // namespace ardfunc
