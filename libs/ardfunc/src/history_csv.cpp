// History log entries as CSV rows.
#include "ardfunc/history_csv.hpp"

#include <string>
#include <string_view>

#include "ardfunc/calendar.hpp"
#include "ardfunc/history_file.hpp"

namespace ardfunc {

namespace {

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

}  // namespace

void write_history_csv(std::ostream& out, const std::vector<loaded_log>& logs) {
    out << "file,number,day,month,year,hour,minute,date time,event,type,slave,pod,lockout,light (lux),"
           "air temperature (C),air humidity (%),soil temperature (C),soil moisture,water (mL),data\r\n";
    auto num = [](long long v) { return std::to_string(v); };
    for (const loaded_log& log : logs) {
        const std::string file = csv_field(log.path.string());
        for (const history_entry& e : log.contents.entries) {
            std::string type, slave, pod, lockout, light, air_t, air_h, soil_t, soil_m, water, data;
            if (const auto code = history_event_type(e.event)) type = num(*code);
            switch (e.event) {
                case history_event::lockout: lockout = num(e.lockout); break;
                case history_event::watered:
                    pod = num(e.pod);
                    water = num(e.water_ml);
                    break;
                case history_event::watering_failed: pod = num(e.pod); break;
                case history_event::slave_sensors:
                    slave = num(e.slave);
                    light = num(e.light_lux);
                    air_t = history_float_text(e.air_temperature_c);
                    air_h = history_float_text(e.air_humidity_percent);
                    break;
                case history_event::pod_sensors:
                    pod = num(e.pod);
                    soil_t = history_float_text(e.soil_temperature_c);
                    soil_m = num(e.soil_moisture);
                    break;
                case history_event::unknown:
                    if (e.unknown_type) type = num(*e.unknown_type);
                    if (e.unknown_data) {
                        for (int b : *e.unknown_data) data += (data.empty() ? "" : " ") + num(b);
                    }
                    break;
            }
            const auto when = stamp_as_date(e.stamp);
            std::string row = file + "," + num(e.number);
            for (int t : e.stamp) row += "," + num(t);
            row += "," + (when ? iso_date_time(*when) : std::string()) + "," +
                   std::string(history_event_name(e.event));
            for (const std::string* field :
                 {&type, &slave, &pod, &lockout, &light, &air_t, &air_h, &soil_t, &soil_m, &water, &data}) {
                row += "," + *field;
            }
            out << row << "\r\n";
        }
    }
}

}  // namespace ardfunc
