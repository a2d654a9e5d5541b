// kvxsplit: reads recordings of the multi-channel recorder without the player.
#include <cstring>

#include "cli/commands.h"

int main(int argc, char** argv) {
    using namespace kvxsplit;
    Args args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        PrintUsage();
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--info") return RunInfo(Args(args.begin() + 1, args.end()));
    return RunSplit(args);
}
