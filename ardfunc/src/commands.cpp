/*
 * Turns each call into one request frame and passes it either to acknowledged_command, which
 * reports the outcome in a message box, or to query, which hands the raw reply back. Parameters
 * are checked while the frame is being built, so a refused value leaves before the port is
 * touched. Master requests go through master_frame and are seven bytes long; config_slave alone
 * builds a three-byte frame of its own.
 */
#include "ardfunc/commands.hpp"

#include <string>

#include "ardfunc/parameters.hpp"
#include "ardfunc/wire_values.hpp"

namespace ardfunc {

namespace {

// A master frame: the code, then up to six parameter bytes, zeros after.
frame master_frame(byte code, std::initializer_list<byte> params = {}) {
    // The zero fill pads codes with fewer parameters: master_frame(5, {2, 30}) gives 5, 2, 30, 0,
    // 0, 0, 0.
    frame send_d(7, 0);
    send_d[0] = code;
    std::size_t i = 1;
    // The index is not compared with the frame size, so a caller must keep to six parameters at
    // most.
    for (byte p : params) send_d[i++] = p;
    return send_d;
}

// Success texts name pods counted from 1 while the frame carries pod_id.
std::string for_pod(const char* text_before, long long pod_id) {
    // The addition is done in long long and does not wrap like a byte: pod_id 255 reads as pod
    // 256. The text before must bring its own trailing space.
    return text_before + std::to_string(pod_id + 1) + ".";
}

}  // namespace

void recalib_tank_sensor(ser_com& ser_com) {
    acknowledged_command(ser_com, master_frame(1), "Calibrated successfully.", "Calibration failed.");
}

void set_time(ser_com& ser_com, long long sec, long long mins, long long hour, long long day, long long month,
              long long year) {
    // The braces evaluate from left to right, so sec is checked first and year last. The year has
    // a single byte like the others, which a four-digit year does not fit.
    const frame send_d = master_frame(2, {checked_byte("sec", sec), checked_byte("mins", mins),
                                          checked_byte("hour", hour), checked_byte("day", day),
                                          checked_byte("month", month), checked_byte("year", year)});
    acknowledged_command(ser_com, send_d, "Time set successfully.", "Time set failed.");
}

void change_pump_const(ser_com& ser_com, long long pconst) {
    acknowledged_command(ser_com, master_frame(3, {checked_byte("pconst", pconst)}),
                         "Pump constant set successfully.", "Pump constant set failed.");
}

void change_pods_param(ser_com& ser_com, long long pod1, long long pod2, long long pod3, long long pod4,
                       long long pod5, long long pod6) {
    // All six places go out in every request, so changing one pod means passing the present values
    // of the other five again.
    const frame send_d = master_frame(4, {checked_byte("pod1", pod1), checked_byte("pod2", pod2),
                                          checked_byte("pod3", pod3), checked_byte("pod4", pod4),
                                          checked_byte("pod5", pod5), checked_byte("pod6", pod6)});
    acknowledged_command(ser_com, send_d, "Pods assign to slaves successfully.", "Pods assignment failed.");
}

void set_pod_cd(ser_com& ser_com, long long pod_id, long long cd_time) {
    const frame send_d = master_frame(5, {checked_byte("pod_id", pod_id), checked_byte("cd_time", cd_time)});
    acknowledged_command(ser_com, send_d, for_pod("Cooldown time changed for pod ", pod_id),
                         "Cooldown time set failed.");
}

void set_pod_water_amount(ser_com& ser_com, long long pod_id, long long wat_amo) {
    // The pod is checked in a statement of its own, ahead of the amount, so with both out of range
    // it is pod_id that gets judged first.
    const byte pod = checked_byte("pod_id", pod_id);
    // The amount fills two bytes, so checked_byte cannot judge it; the range 0 to 65535 has to
    // hold before the split.
    if (wat_amo < 0 || wat_amo > 65535) throw parameter_out_of_range("wat_amo", 0, 65535, wat_amo);
    // The low byte travels first: 1000 is 3 * 256 + 232, so for pod 0 the frame is 6, 0, 232, 3,
    // 0, 0, 0.
    const auto [low, high] = int_split(wat_amo);
    acknowledged_command(ser_com, master_frame(6, {pod, low, high}),
                         for_pod("Water amout per shot changed for pod ", pod_id),
                         "Water amout per shot change failed.");
}

void set_pod_moist_level(ser_com& ser_com, long long pod_id, long long moi_lvl_lsb, long long moi_lvl_msb) {
    // Here the caller has already split the level, unlike the water amount, so each half is only
    // checked as a byte by itself. Low half first, as in set_pod_water_amount.
    const frame send_d = master_frame(7, {checked_byte("pod_id", pod_id), checked_byte("moi_lvl_lsb", moi_lvl_lsb),
                                          checked_byte("moi_lvl_msb", moi_lvl_msb)});
    acknowledged_command(ser_com, send_d, for_pod("Minimum soil moisture level is changed for pod ", pod_id),
                         "Moisture level set failed.");
}

// The request goes out at once, with no question asked and no dump made; a caller who wants to
// keep the history saves it before this call.
void clean_master_his(ser_com& ser_com) {
    acknowledged_command(ser_com, master_frame(8), "Master log history erased", "Failed to erase history.");
}

void clean_slave_his(ser_com& ser_com, long long salve) {
    acknowledged_command(ser_com, master_frame(9, {checked_byte("salve", salve)}), "Slave log history erased",
                         "Failed to erase history.");
}

void change_water_mode(ser_com& ser_com, long long mode) {
    acknowledged_command(ser_com, master_frame(10, {checked_byte("mode", mode)}), "Mode changed.",
                         "Mode change has failed.");
}

reply slave_sensors(ser_com& ser_com, long long slave) {
    // The result may be empty or cut short, so the caller tests it with is_complete before reading
    // a payload byte.
    return query(ser_com, master_frame(11, {checked_byte("slave", slave)}));
}

reply pod_sensors(ser_com& ser_com, long long pod) {
    return query(ser_com, master_frame(12, {checked_byte("pod", pod)}));
}

// Code 13, between pod_sensors and this one, belongs to the history dump, which builds its own
// frames.
void lockout_reset(ser_com& ser_com) {
    acknowledged_command(ser_com, master_frame(14), "Lockout reset.", "Lockout reset has failed.");
}

reply read_param(ser_com& ser_com) { return query(ser_com, master_frame(15)); }

void force_water(ser_com& ser_com, long long podid) {
    acknowledged_command(ser_com, master_frame(16, {checked_byte("podid", podid)}), "Watering operation success.",
                         "Watering operation failed.");
}

void config_slave(ser_com& ser_com, long long slave_id, long long no_pods) {
    // The slave form has no zero padding: slave 2 with 3 pods is sent as 1, 2, 3. Code 1 also
    // starts the recalibration request in master_frame form, so the same code means different
    // things to the two kinds of unit.
    const frame send_d{1, checked_byte("slave_id", slave_id), checked_byte("no_pods", no_pods)};
    acknowledged_command(ser_com, send_d, "Slave configuration successful", "Slave configuration failed.");
}

}  // namespace ardfunc
