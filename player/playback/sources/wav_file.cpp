/*
 * Finds the format and the sample data of a RIFF WAVE file by walking its chunks, and works out
 * from them how MS ADPCM blocks divide into samples. ReadWavLayout fills the layout that the other
 * functions calculate with; they touch no file themselves. A layout is complete only when
 * ReadWavLayout returned true, since a failed walk may leave it partly filled.
 */
#include "player/playback/sources/wav_file.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace korvo::playback {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The top byte is widened to unsigned before the shift, because 0x80 or more shifted by 24 would
// not fit a signed int.
std::uint32_t Le32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Leaves the file positioned at its end, so the caller must seek before reading. A failure gives
// 0, which ends the chunk walk before its first step.
std::uint64_t FileSize(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) return 0;
    const long size = std::ftell(file);
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

// Takes the 16 bytes common to every format chunk. Bytes 8 to 11, the average byte rate, are
// passed over, and longer chunks need no care here because the walk seeks to the next chunk by its
// size.
bool ReadFormat(std::FILE* file, std::uint32_t size, WavLayout& layout) {
    unsigned char fmt[16];
    if (size < sizeof fmt || std::fread(fmt, 1, sizeof fmt, file) != sizeof fmt) return false;
    layout.formatTag = Le16(fmt);
    layout.channels = Le16(fmt + 2);
    layout.sampleRate = Le32(fmt + 4);
    layout.blockAlign = Le16(fmt + 12);
    layout.bitsPerSample = Le16(fmt + 14);
    return true;
}

}  // namespace

bool ReadWavLayout(const std::string& path, WavLayout& layout) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return false;
    const std::uint64_t fileSize = FileSize(file.get());
    unsigned char riff[12];
    if (std::fseek(file.get(), 0, SEEK_SET) != 0 ||
        std::fread(riff, 1, sizeof riff, file.get()) != sizeof riff ||
        Le32(riff) != Le32(reinterpret_cast<const unsigned char*>("RIFF")) ||
        Le32(riff + 8) != Le32(reinterpret_cast<const unsigned char*>("WAVE"))) {
        return false;
    }
    bool haveFormat = false;
    std::uint64_t position = sizeof riff;
    // Each chunk is id, size, body padded to an even length; the walk stops
    // at the data chunk or when a header no longer fits the file.
    while (position + 8 <= fileSize) {
        unsigned char header[8];
        if (std::fseek(file.get(), static_cast<long>(position), SEEK_SET) != 0 ||
            std::fread(header, 1, sizeof header, file.get()) != sizeof header) {
            return false;
        }
        const std::uint32_t size = Le32(header + 4);
        const std::uint64_t body = position + 8;
        if (Le32(header) == Le32(reinterpret_cast<const unsigned char*>("fmt "))) {
            haveFormat = ReadFormat(file.get(), size, layout);
            if (!haveFormat) return false;
        } else if (Le32(header) == Le32(reinterpret_cast<const unsigned char*>("data"))) {
            if (!haveFormat) return false;
            layout.dataOffset = body;
            // A recording cut short may announce more than it holds: 1000 bytes announced with 600
            // left gives 600. The loop condition keeps body within the file, so the subtraction
            // cannot wrap.
            layout.dataSize = std::min<std::uint64_t>(size, fileSize - body);
            return true;
        }
        // An odd size is followed by one pad byte, so a body of 5 bytes moves the walk on by 6.
        // The sum is 64 bits wide and a huge size cannot wrap it back to an earlier chunk.
        position = body + size + (size & 1u);
    }
    return false;
}

std::uint32_t AdpcmSamplesPerBlock(std::uint16_t blockAlign, std::uint16_t channels) {
    // Guards the division and the unsigned subtraction below.
    if (channels == 0 || blockAlign <= 7u * channels) return 0;
    // Mono blocks of 256 bytes give (256 - 7) * 2 + 2 = 500 samples; stereo blocks of 512 give
    // (512 - 14) * 2 / 2 + 2 = 500 for each channel.
    return (blockAlign - 7u * channels) * 2u / channels + 2u;
}

std::uint64_t AdpcmBlockCount(const WavLayout& layout) {
    return layout.blockAlign == 0 ? 0 : layout.dataSize / layout.blockAlign;
}

bool IsPlayableAdpcm(const WavLayout& layout) {
    // The rate comes from the recording's header. Past a few hundred kHz no
    // recorder writes it, and near 2^32 a block lasts under a nanosecond:
    // its timestamps would stand still and the stream would never end.
    constexpr std::uint32_t kMaxSampleRate = 384000;
    return layout.formatTag == kWaveFormatMsAdpcm &&
           (layout.channels == 1 || layout.channels == 2) && layout.sampleRate > 0 &&
           layout.sampleRate <= kMaxSampleRate &&
           AdpcmSamplesPerBlock(layout.blockAlign, layout.channels) > 0;
}

}  // namespace korvo::playback
