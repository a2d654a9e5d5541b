// Whole recordings: open, parse the head, read every packet, release.
#include <cstdint>

#include "fuzz_support.h"
#include "splitter/read/kvx.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvx_fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One in-memory file serves all runs; its content is replaced for each input.
    static kvx_fuzz::MemoryPath file;
    file.Replace(data, size);
    if (kvx_open_recording(file.path().c_str()) == KVX_SUCCESS) {
        int channels = 0;
        kvx_count_channels(&channels);
        volatile uint64_t sink = kvx_fuzz::ReadAllPackets(g_current_recording);
        (void)sink;
    }
    // Runs after a refused open as well, and only after the packet walk, which still reads
    // g_current_recording.
    kvx_release_recording();
    return 0;
}
