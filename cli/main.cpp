// kvxsplit: reads recordings of the multi-channel recorder without the player.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "cli/commands.h"
#include "korvo_version.h"

int main(int argc, char** argv) {
    using namespace kvxsplit;
    // Past a file size limit the write fails and the split says so; the
    // signal would end the program with the file half made.
    std::signal(SIGXFSZ, SIG_IGN);
    Args args(argv + 1, argv + argc);
    if (args.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h") {
        PrintUsage(stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("kvxsplit %s\n", KORVO_VERSION);
        return 0;
    }
    if (args[0] == "--info") return RunInfo(Args(args.begin() + 1, args.end()));
    if (args[0] == "--activity") return RunActivity(Args(args.begin() + 1, args.end()));
    if (args[0] == "--verify") return RunVerify(Args(args.begin() + 1, args.end()));
    if (args[0] == "--cut") return RunCut(Args(args.begin() + 1, args.end()));
    return RunSplit(args);
}
