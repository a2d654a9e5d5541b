// The whole split, as the player runs it: open, count, split into a fresh
// folder in the normal mode and again in the AV-sync mode, then remove what
// was made. Anything the split leaves beside its folder stops the run, and so
// does a split whose code the check without writing did not foresee.
#include <dirent.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "splitter/read/kvx.h"
#include "splitter/write/kvx_split.h"

namespace {

// A scratch area of our own; each split gets a fresh folder inside it.
std::string ScratchRoot() {
    const char* shm = "/dev/shm";
    std::string base = std::filesystem::is_directory(shm) ? shm : "/tmp";
    std::string templ = base + "/kvx_split_fuzz.XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    return templ;
}

// The root must hold nothing but the split's folder.
void CheckNothingEscaped(const std::string& root) {
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.path().filename() != "out") {
            std::fprintf(stderr, "split wrote outside its folder: %s\n", entry.path().c_str());
            std::abort();
        }
    }
}

int CheckOnce(const std::string& input) {
    int rc = kvx_open_recording(input.c_str());
    if (rc == KVX_SUCCESS) rc = kvx_check_streams(g_current_recording);
    kvx_release_recording();
    return rc;
}

// Codes of making files, which a check never meets.
bool FromMakingFiles(int rc) {
    return rc == KVX_FAILURE || rc == KVX_ERROR_FAIL_OPEN_FILE || rc == KVX_ERROR_PATH_TOO_LONG;
}

void SplitOnce(const std::string& input, const std::string& root, int av_sync) {
    const std::string folder = root + "/out";
    std::filesystem::create_directory(folder);
    kvx_force_av_sync(av_sync);
    const int checked = CheckOnce(input);
    if (kvx_open_recording(input.c_str()) == KVX_SUCCESS) {
        int channels = 0;
        if (kvx_count_channels(&channels) && channels > 1) {
            int rc = kvx_split_recording(folder.c_str(), 0);
            if (rc != checked && !FromMakingFiles(rc)) {
                std::fprintf(stderr, "split %d, check %d\n", rc, checked);
                std::abort();
            }
        }
    }
    kvx_release_recording();
    CheckNothingEscaped(root);
    std::filesystem::remove_all(folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvx_fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kvx_fuzz::MemoryPath file;
    static const std::string root = ScratchRoot();
    static const bool cleanup = std::atexit([] { std::filesystem::remove_all(root); }) == 0;
    (void)cleanup;
    file.Replace(data, size);
    SplitOnce(file.path(), root, 0);
    SplitOnce(file.path(), root, 1);
    return 0;
}
