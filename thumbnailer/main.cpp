// korvo-thumbnailer -s SIZE INPUT OUTPUT: a PNG of a recording's channels
// for file managers (the freedesktop thumbnailer convention). Exit status
// 0 written, 1 no thumbnail (one line on standard error says why; no file
// is left), 2 usage.
#include <gst/gst.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvo_version.h"
#include "splitter/read/kvx_result.h"
#include "thumbnailer/png_write.h"
#include "thumbnailer/thumb_result.h"
#include "thumbnailer/thumbnail.h"

namespace {

constexpr int kMaxSize = 4096;

void PrintUsage(std::FILE* out) {
    std::fputs(
        "usage: korvo-thumbnailer -s SIZE INPUT OUTPUT\n"
        "       korvo-thumbnailer --help | --version\n"
        "\n"
        "Writes OUTPUT, a PNG of the recording INPUT: each channel's first key\n"
        "picture after a tenth of its length, turned as Rotate.ini says, in a 2x2\n"
        "mosaic whose longer side is at most SIZE pixels.\n"
        "\n"
        "exit status: 0 written, 1 no thumbnail (the reason on standard error), 2 usage\n",
        out);
}

// SIZE: a whole number of pixels, 1 to kMaxSize.
bool ParseSize(const char* text, int* size) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > kMaxSize) return false;
    *size = static_cast<int>(value);
    return true;
}

int Usage() {
    PrintUsage(stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("korvo-thumbnailer %s\n", KORVO_VERSION);
        return 0;
    }
    int size = 0;
    if (argc != 5 || std::strcmp(argv[1], "-s") != 0 || !ParseSize(argv[2], &size)) return Usage();
    gst_init(nullptr, nullptr);
    QImage mosaic;
    int rc = korvo::thumbnailer::MakeThumbnail(argv[3], size, &mosaic);
    if (rc >= 0) rc = korvo::thumbnailer::WritePng(mosaic, argv[4]);
    if (rc < 0) {
        // A write failure is the output's; anything else is the recording's.
        const char* about = rc == korvo::thumbnailer::kThumbWriteFailed ? argv[4] : argv[3];
        std::fprintf(stderr, "korvo-thumbnailer: %s: %s\n", about,
                     korvo::thumbnailer::ResultReason(rc).c_str());
        return 1;
    }
    return 0;
}
