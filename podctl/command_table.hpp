// Every library operation as a podctl command: its name, arguments and call.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ardfunc/reply.hpp"

namespace podctl {

struct argument {
    const char* name;  // as shown in usage, e.g. POD_ID
    long long high;    // the field's largest value; the smallest is 0
};

enum class command_kind { acknowledged, query, dump };

struct command {
    const char* name;  // the library operation's name in kebab case
    command_kind kind;
    std::vector<argument> arguments;
    // Calls the operation with the parsed arguments, in the library's order.
    std::function<ardfunc::reply(ardfunc::ser_com&, const std::vector<long long>&)> call;
    const char* summary;
};

const std::vector<command>& commands();
const command* find_command(const std::string& name);
// "NAME ARG..." as the help lists it; usage_line puts the options before it.
std::string signature(const command& c);
std::string usage_line(const command& c);

}  // namespace podctl
