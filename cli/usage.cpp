#include <cstdio>

#include "cli/commands.h"

namespace kvxsplit {

void PrintUsage() {
    std::fputs(
        "usage: kvxsplit --info RECORDING\n"
        "       kvxsplit [--av-sync] RECORDING FOLDER\n"
        "\n"
        "  --info     print the recording's header: channel byte, streams, packets,\n"
        "             durations\n"
        "  --av-sync  one ASF file per video channel, the sound inside its owner's\n"
        "             file (default: Audio1.wav and Video1.kvx .. Video4.kvx)\n",
        stderr);
}

}  // namespace kvxsplit
