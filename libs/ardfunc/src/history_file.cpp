#include "ardfunc/history_file.hpp"

#include <charconv>
#include <cmath>

#include "ardfunc/wire_values.hpp"

namespace ardfunc {

std::string history_float_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Fixed notation with a precision rounds the exact binary value, ties to
    // even, which is what the log promises; reading it back gives the double
    // nearest to that hundredth.
    char buf[400];
    auto rounded_end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2).ptr;
    double rounded = 0.0;
    std::from_chars(buf, rounded_end, rounded);
    const bool positional = std::fabs(rounded) < 1e16;
    auto end = std::to_chars(buf, buf + sizeof buf, rounded,
                             positional ? std::chars_format::fixed : std::chars_format::scientific)
                   .ptr;
    std::string text(buf, end);
    if (positional && text.find('.') == std::string::npos) text += ".0";
    return text;
}

namespace {

std::string n(long long v) { return std::to_string(v); }

double float_at(const history_record& r, std::size_t i) { return byte_to_float({r[i], r[i + 1], r[i + 2], r[i + 3]}); }

long long int16_at(const history_record& r, std::size_t i) { return int_recalc(r[i], r[i + 1]); }

}  // namespace

void wirte_history_file(std::ostream& file, const std::vector<history_record>& data) {
    long long number = 1;
    for (const history_record& chank : data) {
        std::string line = n(number++) + " " + n(chank[0]) + "-" + n(chank[1]) + "-" + n(chank[2]) + " " +
                           n(chank[3]) + ":" + n(chank[4]) + " ";
        namespace text = protocol::texts::log_sentences;
        switch (chank[5]) {
            case 0: {
                const long long LOCKOUT = chank[6];
                line += text::lockout;
                line += n(LOCKOUT);
                line += text::sentence_end;
                break;
            }
            case 1: {
                const long long POD = chank[6], WATER = int16_at(chank, 7);
                line += text::watered;
                line += n(POD);
                line += text::watered_with;
                line += n(WATER);
                line += text::watered_end;
                break;
            }
            case 2: {
                const long long POD = chank[6];
                line += text::watering_failed;
                line += n(POD);
                line += text::watering_failed_end;
                break;
            }
            case 3: {
                const long long SLAVE = chank[6], LIGHT = chank[7];
                const double AIRT = float_at(chank, 8), AIRH = float_at(chank, 12);
                line += text::slave_sensors;
                line += n(SLAVE);
                line += text::light;
                line += n(LIGHT);
                line += text::air_temperature;
                line += history_float_text(AIRT);
                line += text::air_humidity;
                line += history_float_text(AIRH);
                line += text::slave_sensors_end;
                break;
            }
            case 4: {
                const long long POD = chank[6], SOILM = int16_at(chank, 11);
                const double SOILT = float_at(chank, 7);
                line += text::pod_sensors;
                line += n(POD);
                line += text::soil_temperature;
                line += history_float_text(SOILT);
                line += text::soil_moisture;
                line += n(SOILM);
                line += text::sentence_end;
                break;
            }
            default: {
                // A line of its own with the raw data: once the unit's history
                // is erased this log is the only copy of it.
                line += text::unknown_event;
                line += n(chank[5]);
                line += text::unknown_data;
                for (std::size_t i = 6; i < 16; ++i) line += " " + n(chank[i]);
                line += text::sentence_end;
                break;
            }
        }
        line += text::line_end;
        file << line;
    }
}

std::string history_log_stem(const std::tm& local_time) {
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%d-%m-%Y %H-%M", &local_time);
    return std::string(protocol::texts::log_name_start) + stamp;
}

}  // namespace ardfunc
