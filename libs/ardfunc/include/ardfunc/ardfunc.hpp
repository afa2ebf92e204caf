// SPDX-License-Identifier: MIT
// The whole protocol library in one include: every public header of ardfunc.
#pragma once

#include "ardfunc/calendar.hpp"
#include "ardfunc/commands.hpp"
#include "ardfunc/history_csv.hpp"
#include "ardfunc/history_dump.hpp"
#include "ardfunc/history_file.hpp"
#include "ardfunc/history_log_reader.hpp"
#include "ardfunc/history_log_store.hpp"
#include "ardfunc/history_record.hpp"
#include "ardfunc/parameters.hpp"
#include "ardfunc/path_text.hpp"
#include "ardfunc/protocol.hpp"
#include "ardfunc/repeated_records.hpp"
#include "ardfunc/reply.hpp"
#include "ardfunc/round_schedule.hpp"
#include "ardfunc/report.hpp"
#include "ardfunc/sensor_watch.hpp"
#include "ardfunc/ser_com.hpp"
#include "ardfunc/traced_port.hpp"
#include "ardfunc/whole_file.hpp"
#include "ardfunc/wire_values.hpp"
