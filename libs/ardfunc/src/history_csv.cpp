// History log entries as CSV rows.
#include "ardfunc/history_csv.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "ardfunc/calendar.hpp"
#include "ardfunc/history_file.hpp"
#include "ardfunc/protocol.hpp"
#include "digits.hpp"

namespace ardfunc {

namespace {

constexpr std::string_view header =
    "file,number,day,month,year,hour,minute,date time,event,type,slave,slave shown,pod,pod shown,lockout,"
    "light (lux),air temperature (C),air humidity (%),soil temperature (C),soil moisture,water (mL),data\r\n";

// The buffer is handed over once it holds this much.
constexpr std::size_t piece = 64 * 1024;
// Room for a row's cells after its file name, with plenty to spare: about 25
// numbers of at most 20 characters, three floats, a date and an event name.
constexpr std::size_t longest_row_cells = 1024;

// A text cell, RFC 4180: quoted only when it has to be. Spreadsheets run a
// cell that begins with = + - @ tab or CR as a formula; a leading ' keeps it text.
std::string csv_field(std::string_view text) {
    std::string cell = text.find_first_of("=+-@\t\r") == 0 ? "'" : "";
    cell += text;
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char ch : cell) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + '"';
}

char* text(char* at, std::string_view t) { return std::copy(t.begin(), t.end(), at); }
[[gnu::always_inline]] inline char* number(char* at, long long v) { return digits::write_number(at, v); }
char* real(char* at, double v) { return write_history_float(at, v); }

// The slave, slave shown, pod and pod shown cells, each after its comma, empty where null.
[[gnu::always_inline]] inline char* slave_and_pod_cells(char* at, const int* slave, const int* pod) {
    for (const int* n : {slave, pod}) {
        *at++ = ',';
        if (n != nullptr) at = number(at, *n);
        *at++ = ',';
        if (n != nullptr) at = number(at, protocol::shown_number(*n));
    }
    return at;
}

}  // namespace

history_csv_writer::history_csv_writer(std::ostream& out) : out_(out), buffer_(piece + longest_row_cells) {
    used_ = static_cast<std::size_t>(text(buffer_.data(), header) - buffer_.data());
}

history_csv_writer::~history_csv_writer() { hand_over(); }

void history_csv_writer::start_log(const std::filesystem::path& path) {
    file_cell_ = csv_field(path.string());
    // After every row the buffer holds less than a piece, so a row always fits.
    if (buffer_.size() < piece + file_cell_.size() + longest_row_cells) {
        buffer_.resize(piece + file_cell_.size() + longest_row_cells);
    }
}

void history_csv_writer::write_row(const history_entry& e) {
    if (!out_) return;
    char* at = buffer_.data() + used_;
    at = text(at, file_cell_);
    *at++ = ',';
    at = number(at, e.number);
    for (int t : e.stamp) {
        *at++ = ',';
        at = number(at, t);
    }
    *at++ = ',';
    if (const auto when = stamp_as_date(e.stamp)) at = write_iso_date_time(at, *when);
    *at++ = ',';
    at = text(at, history_event_name(e.event));
    *at++ = ',';
    if (const auto code = history_event_type(e.event)) at = number(at, *code);
    if (e.event == history_event::unknown && e.unknown_type) at = number(at, *e.unknown_type);
    // Each cell from slave to data follows its comma and is empty unless the event has it.
    const auto slave_and_pod = [&at](const int* slave, const int* pod) { at = slave_and_pod_cells(at, slave, pod); };
    const auto empty_cells = [&at](int count) { at = std::fill_n(at, count, ','); };
    switch (e.event) {
        case history_event::lockout:
            slave_and_pod(nullptr, nullptr);
            *at++ = ',';
            at = number(at, e.lockout);
            empty_cells(7);
            break;
        case history_event::watered:
            slave_and_pod(nullptr, &e.pod);
            empty_cells(6);
            *at++ = ',';
            at = number(at, e.water_ml);
            empty_cells(1);
            break;
        case history_event::watering_failed:
            slave_and_pod(nullptr, &e.pod);
            empty_cells(8);
            break;
        case history_event::slave_sensors:
            slave_and_pod(&e.slave, nullptr);
            empty_cells(1);
            *at++ = ',';
            at = number(at, e.light_lux);
            *at++ = ',';
            at = real(at, e.air_temperature_c);
            *at++ = ',';
            at = real(at, e.air_humidity_percent);
            empty_cells(4);
            break;
        case history_event::pod_sensors:
            slave_and_pod(nullptr, &e.pod);
            empty_cells(4);
            *at++ = ',';
            at = real(at, e.soil_temperature_c);
            *at++ = ',';
            at = number(at, e.soil_moisture);
            empty_cells(2);
            break;
        case history_event::unknown:
            slave_and_pod(nullptr, nullptr);
            empty_cells(7);
            *at++ = ',';
            if (e.unknown_data) {
                bool first = true;
                for (int b : *e.unknown_data) {
                    if (!first) *at++ = ' ';
                    first = false;
                    at = number(at, b);
                }
            }
            break;
    }
    *at++ = '\r';
    *at++ = '\n';
    used_ = static_cast<std::size_t>(at - buffer_.data());
    if (used_ >= piece) hand_over();
}

void history_csv_writer::write_log(const loaded_log& log) {
    start_log(log.path);
    for (const history_entry& e : log.contents.entries) write_row(e);
}

void history_csv_writer::hand_over() {
    if (used_ != 0 && out_) out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
}

void write_history_csv(std::ostream& out, const std::vector<loaded_log>& logs) {
    history_csv_writer csv(out);
    for (const loaded_log& log : logs) csv.write_log(log);
    csv.hand_over();
}

}  // namespace ardfunc
