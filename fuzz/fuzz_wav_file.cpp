// Sound files as the sound chain reads them: the RIFF walk to the format and
// the data, then every whole block fetched and timed as the block feeder
// does. A layout that points past the file or gives a block no samples must
// be refused before any block is read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz_support.h"
#include "player/playback/sources/wav_file.h"

using korvo::playback::WavLayout;

namespace {

// The feeder's block clock with 128-bit room, so an overflow here cannot hide
// one there.
unsigned __int128 BlockTimeNs(uint64_t block, uint32_t samples_per_block, uint32_t rate) {
    return static_cast<unsigned __int128>(block) * samples_per_block * 1000000000u / rate;
}

void ReadBlocks(const std::string& path, const WavLayout& layout) {
    const uint32_t per_block = korvo::playback::AdpcmSamplesPerBlock(layout.blockAlign,
                                                                     layout.channels);
    const uint64_t blocks = korvo::playback::AdpcmBlockCount(layout);
    if (per_block == 0 || layout.sampleRate == 0) std::abort();  // playable promised both
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return;
    std::vector<uint8_t> block(layout.blockAlign);
    unsigned __int128 previous = 0;
    // Enough blocks to reach the end of any small input; big claims are
    // capped by the data actually present (AdpcmBlockCount).
    for (uint64_t b = 0; b < blocks && b < 4096; ++b) {
        const uint64_t offset = layout.dataOffset + b * layout.blockAlign;
        if (fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 ||
            std::fread(block.data(), 1, block.size(), file) != block.size()) {
            // Every counted block lies inside the file.
            std::fprintf(stderr, "block %llu of %llu unreadable\n",
                         static_cast<unsigned long long>(b), static_cast<unsigned long long>(blocks));
            std::abort();
        }
        const unsigned __int128 t = BlockTimeNs(b, per_block, layout.sampleRate);
        if (b > 0 && t <= previous) std::abort();  // times only move forward
        previous = t;
    }
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvx_fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kvx_fuzz::MemoryPath file;
    file.Replace(data, size);
    WavLayout layout;
    if (!korvo::playback::ReadWavLayout(file.path(), layout)) return 0;
    if (layout.dataOffset > size || layout.dataSize > size - layout.dataOffset) std::abort();
    if (korvo::playback::IsPlayableAdpcm(layout)) ReadBlocks(file.path(), layout);
    return 0;
}
