// The RIFF layout of a sound file: format and where the sample data lies.
// The channel graph times MS ADPCM blocks itself, because the stock WAV
// parser derives a wrong number of samples per block for mono MS ADPCM and
// so mis-times playback, duration and seeking.
#pragma once

#include <cstdint>
#include <string>

namespace korvo::playback {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatMsAdpcm = 2;

struct WavLayout {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint64_t dataOffset = 0;
    // Bytes of sample data actually present in the file.
    std::uint64_t dataSize = 0;
};

// Walks the RIFF chunks of the file. False when it is not a RIFF WAVE file
// with a "fmt " chunk before its "data" chunk.
bool ReadWavLayout(const std::string& path, WavLayout& layout);

// Samples each MS ADPCM block decodes to: the two header samples plus two
// per byte after the 7-byte block header of each channel. 0 for a block too
// small to hold its headers.
std::uint32_t AdpcmSamplesPerBlock(std::uint16_t blockAlign, std::uint16_t channels);

// Whole MS ADPCM blocks that can be played. A trailing partial block is left
// out.
std::uint64_t AdpcmBlockCount(const WavLayout& layout);

// Whether the layout is MS ADPCM this engine can time and decode: one or two
// channels, blocks that hold samples, a sample rate of 1 to 384,000 Hz.
bool IsPlayableAdpcm(const WavLayout& layout);

}  // namespace korvo::playback
