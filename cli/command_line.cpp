// What kvxsplit answers to a command line it cannot take.
#include <cstdio>

#include "cli/commands.h"

namespace kvxsplit {

bool IsOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

int UnknownOption(const std::string& option) {
    std::fprintf(stderr, "kvxsplit: unknown option %s\n", option.c_str());
    return UsageError();
}

int UsageError() {
    PrintUsage(stderr);
    return 2;
}

}  // namespace kvxsplit
