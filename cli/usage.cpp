/*
 * Holds the whole help text as one string and writes it to the stream the caller picks. The text
 * repeats by hand what the argument parsing and the return values elsewhere decide, so a changed
 * switch, file name or exit status has to be changed here too. For instance, status 3 is what a
 * split returns when it counts one channel or none, and 4 is kNothingSplitOut.
 */
#include <cstdio>

#include "cli/commands.h"

namespace kvxsplit {

// Asked for with --help, the text goes to standard output and the run ends with 0; after a usage
// error such as an empty command line it goes to standard error and the status is 2, so a pipe
// reading the output never takes help for results. The caller sets the status; nothing is returned
// here.
void PrintUsage(std::FILE* out) {
    // fputs takes the text as it is, so a percent sign added here needs no doubling, as it would
    // with printf. The adjacent literals join into one string, which means each line must carry
    // its own \n or it runs into the next.
    std::fputs(
        "usage: kvxsplit --info [--av-sync] [--json] RECORDING\n"
        "       kvxsplit --activity [--events | --json] RECORDING\n"
        "       kvxsplit --cut CHANNEL_FILE OUTPUT START_MS END_MS\n"
        "       kvxsplit --verify FOLDER\n"
        "       kvxsplit [--av-sync] [--keep-partial] [--salvage] [--force] RECORDING FOLDER\n"
        "       kvxsplit --help | --version\n"
        "\n"
        "  --info          print the recording's header, then run the split without\n"
        "                  writing: what its packets carry, which channels would be\n"
        "                  left empty, the code the split would refuse it with, and\n"
        "                  where each file begins on the recording's clock\n"
        "  --activity      print, as CSV (channel,second,pictures,bytes), the coded\n"
        "                  size of each channel's pictures per second of its play time\n"
        "  --events        with --activity: print instead, as CSV\n"
        "                  (channel,start,end,peak), each stretch of seconds in which\n"
        "                  a channel's predicted pictures code clearly larger than\n"
        "                  while its scene is quiet; start and end in seconds on the\n"
        "                  recording's clock (a camera switched on late counts from\n"
        "                  its start there), peak the most coded bytes of one second\n"
        "                  of the stretch\n"
        "  --cut           write OUTPUT (never replacing a file) with the pictures of a\n"
        "                  channel file the split made, from its key picture at or\n"
        "                  before START_MS to END_MS (play time), without re-encoding\n"
        "  --verify        check an evidence package: every file FOLDER/manifest.json\n"
        "                  lists must be there with its size and SHA-256; prints a\n"
        "                  line per file changed or missing, then the verdict\n"
        "  --av-sync       one ASF file per video channel, the sound inside its owner's\n"
        "                  file (default: Audio1.wav and Video1.kvx .. Video4.kvx)\n"
        "  --keep-partial  keep the files of a split that did not succeed\n"
        "  --salvage       split a recording that ends early (cut short, or its header\n"
        "                  never finished) up to its cut: every whole packet that is\n"
        "                  there, and say how much that is\n"
        "  --force         replace channel files already in FOLDER (without it the\n"
        "                  split refuses to start and names the first one)\n"
        "  --json          with --info or --activity: one JSON object on one line\n"
        "                  (path, result code, channels with start, duration and\n"
        "                  pictures, sound, empty channels; with --activity the\n"
        "                  pictures and bytes per second), also for a refused one\n"
        "\n"
        "exit status: 0 split (or would split), 1 refused, 2 usage, 3 one channel\n"
        "(played without splitting), 4 no channel would hold a picture;\n"
        "--verify: 0 verified, 1 a file changed or missing, 5 the manifest missing\n"
        "or damaged\n",
        out);
}

}  // namespace kvxsplit
