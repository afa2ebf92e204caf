// SPDX-License-Identifier: MIT
// One operation per device command, as the protocol table defines it.
// Acknowledged commands return how they ended, queries the reply as it
// came; report() says what to tell the user. Parameters outside their field
// throw parameter_out_of_range before anything is written.
#pragma once

#include "ardfunc/reply.hpp"
#include "ardfunc/ser_com.hpp"

namespace ardfunc {

// Master commands, 7-byte frames.
command_outcome recalib_tank_sensor(ser_com& ser_com);                                      // 1
command_outcome set_time(ser_com& ser_com, long long sec, long long mins, long long hour,   // 2
                         long long day, long long month, long long year);
command_outcome change_pump_const(ser_com& ser_com, long long pconst);                       // 3
command_outcome change_pods_param(ser_com& ser_com, long long pod1, long long pod2,         // 4
                                  long long pod3, long long pod4, long long pod5, long long pod6);
command_outcome set_pod_cd(ser_com& ser_com, long long pod_id, long long cd_time);          // 5
command_outcome set_pod_water_amount(ser_com& ser_com, long long pod_id, long long wat_amo);  // 6
command_outcome set_pod_moist_level(ser_com& ser_com, long long pod_id, long long moi_lvl_lsb,  // 7
                                    long long moi_lvl_msb);
command_outcome clean_master_his(ser_com& ser_com);                                         // 8
command_outcome clean_slave_his(ser_com& ser_com, long long salve);                         // 9
command_outcome change_water_mode(ser_com& ser_com, long long mode);                        // 10
reply_outcome slave_sensors(ser_com& ser_com, long long slave);                             // 11
reply_outcome pod_sensors(ser_com& ser_com, long long pod);                                 // 12
command_outcome lockout_reset(ser_com& ser_com);                                            // 14
reply_outcome read_param(ser_com& ser_com);                                                 // 15
command_outcome force_water(ser_com& ser_com, long long podid);                             // 16

// Slave command, 3-byte frame.
command_outcome config_slave(ser_com& ser_com, long long slave_id, long long no_pods);      // 1

}  // namespace ardfunc
