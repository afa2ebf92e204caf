// SPDX-License-Identifier: MIT
// The units' wire protocol in one place: frame forms, reply form, history
// positions, every command with its code and fields, and every text a user
// sees. The library, podctl, unit-sim, the benchmarks, the fuzzers and the
// tests all read their facts from here; docs/protocol.md explains them.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ardfunc/ser_com.hpp"

namespace ardfunc::protocol {

// Requests to the master are 7 bytes long, the slave's own commands 3 bytes:
// the code, then the parameters, 0 in every position a command does not use.
enum class unit_form { master, slave };
inline constexpr std::size_t master_frame_length = 7;
inline constexpr std::size_t slave_frame_length = 3;
constexpr std::size_t frame_length(unit_form form) {
    return form == unit_form::master ? master_frame_length : slave_frame_length;
}

// A reply is a length byte L, then L bytes, the last of them the end marker.
inline constexpr byte end_marker = 250;
inline constexpr std::array<byte, 3> acknowledgement = {2, 55, end_marker};

// The history dump: one request for the position where the history ends,
// then one per 16-byte record, numbered in one byte.
inline constexpr byte history_code = 13;
inline constexpr byte position_step = 0;
inline constexpr byte record_step = 1;
inline constexpr byte position_reply_length = 3;  // 3, low, high, 250
inline constexpr std::size_t record_size = 16;
inline constexpr byte record_reply_length = record_size + 1;  // 17, sixteen bytes, 250
inline constexpr int master_first_record = 44;
inline constexpr int slave_first_record = 4;
inline constexpr int max_records = 256;
constexpr int first_record(unit_form form) {
    return form == unit_form::master ? master_first_record : slave_first_record;
}
// The largest 16-bit position; more records than fit below it cannot exist.
inline constexpr int max_position = 65535;

// A master serves up to six slaves and six pods, and a slave takes one of six
// IDs: the windows offer Slave 1-6, Pod 1-6 and ID 1-6.
inline constexpr int slaves_served = 6;
inline constexpr int pods_served = 6;

// People count pods and slaves from 1 (the windows' "Pod 1", "Slave 1"); the
// wire and the history log count them from 0.
constexpr long long shown_number(long long wire_number) { return wire_number + 1; }

enum class command_kind { acknowledged, query, dump };

struct field {
    const char* name;     // the operation's parameter name
    std::size_t width;    // bytes on the wire: 1, or 2 for a 16-bit value sent low byte first
    long long high;       // the largest value; the smallest is 0
    const char* meaning;  // what the unit makes of it, for help texts (numbering aside: see counted_as)
    // For a slave or pod number, counted from 0 on the wire: the word people
    // name it by, counted from 1 ("Pod" for pod_id 2 is "Pod 3"); nullptr for
    // any other value.
    const char* counted_as = nullptr;
};

struct command {
    const char* name;  // the operation's name
    byte code;
    unit_form form;
    command_kind kind;
    std::vector<field> fields;  // in frame order, from position 1
    // Reported under "Success" and "Failed" for acknowledged commands. A "{}"
    // holds the first field (pod_id) as shown_number gives it: pods are counted
    // from 1 for people while the frame carries pod_id itself.
    const char* success_text;
    const char* failure_text;
    const char* summary;
};

// Every command, master commands by code, then the slave's own.
const std::vector<command>& commands();
// The command `name` in `form`; nullptr when there is none.
const command* find_command(std::string_view name, unit_form form = unit_form::master);
// What a unit of the given form takes a request starting with `code` to be.
const command* command_for_request(byte code, unit_form unit);
// How many bytes a unit of the given form reads for a request beginning with `code`.
std::size_t request_length(byte code, unit_form unit);

// The frame of `c` with `values` (one per field, in order). Throws
// parameter_out_of_range, naming the field, before anything is built.
frame build_frame(const command& c, std::span<const long long> values);
// The field values of a frame of `c`, 16-bit fields put together.
std::vector<long long> field_values(const command& c, const frame& send_d);
// How slave and pod numbers are written: as the wire holds them (from 0), or
// as people count them (from 1, after the field's counted_as word).
enum class numbering { wire, shown };
// "set_pod_water_amount pod_id=2 wat_amo=300": a request in readable form;
// shown, "set_pod_water_amount pod_id=Pod 3 wat_amo=300".
std::string describe_request(const command& c, const frame& send_d, numbering numbers = numbering::wire);
// "12", or "Slave 2" for a slave's number 1 on the wire: a value as people read it.
std::string shown_value(const field& f, long long value);
// "pconst=12 mode=1 pod1=Slave 1": values of `fields` in readable form, slave
// and pod numbers as people count them.
std::string describe_values(std::span<const field> fields, std::span<const long long> values);

// One byte of a reply that a table names: the field of the command that sets
// it, and what people call it.
struct reply_byte {
    field value;
    const char* label;  // "pump constant", "pod 1"
};
// What read_param's reply holds between its length byte and its end marker,
// one byte each: the values change_pump_const, change_water_mode and
// change_pods_param set, in that order, as unit-sim answers. The protocol
// leaves the layout to the master; bytes beyond these are not named.
std::span<const reply_byte> parameters_reply_layout();
// The success text with its "{}" filled from the values.
std::string success_text(const command& c, std::span<const long long> values);

// Every text the user sees, in one place. The spelling ("Warring",
// "massage", "amout", "histoy") is the units' and the users' own, kept on
// purpose: scripts and people match these texts.
namespace texts {
inline constexpr std::string_view success_title = "Success";
inline constexpr std::string_view failed_title = "Failed";
inline constexpr std::string_view reader_title = "Warring";
inline constexpr std::string_view no_response = "no response";
inline constexpr std::string_view zero_length = "zero length massage";
inline constexpr std::string_view corrupt_before_count = "Corrupt massage from master ";  // then the count, "."
inline constexpr std::string_view dump_failed = "Dump history has failed. ";
inline constexpr std::string_view dump_no_response = "No response.";
inline constexpr std::string_view dump_wrong_message = "Wrong massage.";
inline constexpr std::string_view dump_cannot_write = "Can't write ";  // then "NAME: REASON."
inline constexpr std::string_view dumped = "History log dumped.";
// The informative text of a dump that found no records: "The unit's history
// position is P", then, when P is below the first record's position F,
// ", below F, where its first record begins", then empty_history_end.
inline constexpr std::string_view empty_history_position = "The unit's history position is ";
inline constexpr std::string_view empty_history_below = ", below ";
inline constexpr std::string_view empty_history_first = ", where its first record begins";
inline constexpr std::string_view empty_history_end = ": it holds no records, so the log is empty.";
inline constexpr std::string_view log_name_start = "histoy log ";

// The history log's sentences, in the pieces between their values; each
// begins with a blank. The writer prints them and the log reader reads them.
namespace log_sentences {
inline constexpr std::string_view lockout = " LOCKOUT ISSUED: ";         // LOCKOUT, sentence_end
inline constexpr std::string_view watered = " WATERED POD ";             // POD
inline constexpr std::string_view watered_with = " WITH ";               // WATER
inline constexpr std::string_view watered_end = " mL OF WATER.";
inline constexpr std::string_view watering_failed = " WATERING OF POD ";  // POD
inline constexpr std::string_view watering_failed_end = " HAS FAILED.";
inline constexpr std::string_view slave_sensors = " SENSORS OF SLAVE ";   // SLAVE
inline constexpr std::string_view light = ": LIGHT: ";                    // LIGHT
inline constexpr std::string_view air_temperature = " LUX, AIR TEMPERATURE: ";  // AIRT
inline constexpr std::string_view air_humidity = " C, AIR HUMIDITY: ";    // AIRH
inline constexpr std::string_view slave_sensors_end = " %.";
inline constexpr std::string_view pod_sensors = " SENSORS OF POD ";       // POD
inline constexpr std::string_view soil_temperature = ": SOIL TEMPERATURE: ";  // SOILT
inline constexpr std::string_view soil_moisture = " C, SOIL MOIST: ";     // SOILM, sentence_end
inline constexpr std::string_view unknown_event = " UNKNOWN EVENT ";      // type
inline constexpr std::string_view unknown_data = ", DATA:";               // " b6" ... " b15", sentence_end
inline constexpr std::string_view sentence_end = ".";
inline constexpr std::string_view line_end = "\r\n";
// The longest line a log can hold, line end not counted. Today's longest line
// is under 200 bytes; older writers ran every unknown record into the next
// record's line, so a dump of max_records such records made one line of about
// 6 KB. Ten times that; a longer line is no log's and is not read.
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
inline constexpr std::size_t longest_line = 64 * 1024;
#else
// The fuzz targets' build: lines too long to keep are reached with inputs a
// sixteenth the size, so that each input is read a thousand times a second.
inline constexpr std::size_t longest_line = 4 * 1024;
#endif
}  // namespace log_sentences
}  // namespace texts

}  // namespace ardfunc::protocol
