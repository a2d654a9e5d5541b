// Whole recordings: open, parse the head, read every packet, release.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "splitter/read/kvx.h"

namespace {

// The reader opens paths; an in-memory file behind /proc/self/fd keeps the
// disk out of the loop.
struct MemoryPath {
    int fd = memfd_create("kvx_fuzz", 0);
    std::string path = "/proc/self/fd/" + std::to_string(fd);

    void Replace(const uint8_t* data, size_t size) {
        if (ftruncate(fd, 0) != 0) return;
        size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvx_fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MemoryPath file;
    file.Replace(data, size);
    if (kvx_open_recording(file.path.c_str()) == KVX_SUCCESS) {
        int channels = 0;
        kvx_count_channels(&channels);
        volatile uint64_t sink = kvx_fuzz::ReadAllPackets(g_current_recording);
        (void)sink;
    }
    kvx_close(g_current_recording);
    g_current_recording = nullptr;
    return 0;
}
