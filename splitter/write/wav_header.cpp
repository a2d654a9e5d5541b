// The MS ADPCM WAV file of the normal mode: its 90-byte header, the sound
// data, and the header's completion once the data is known.
#include <algorithm>
#include <cstring>

#include "splitter/write/byte_put.h"
#include "splitter/write/file_write.h"
#include "splitter/write/kvx_writers.h"

using namespace kvx_write_detail;

namespace {

// RIFF, fmt (50 bytes: WAVEFORMATEX with 32 extra bytes), fact, data.
constexpr uint8_t kWavTemplate[KVX_WAV_HEADER_SIZE] = {
    'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 50, 0, 0, 0, 2,
    0,                                               // MS ADPCM
    2, 0,                                            // channels
    0, 0, 0, 0,                                      // samples per second
    0, 0, 0, 0,                                      // average bytes per second
    0, 0,                                            // block align
    4, 0,                                            // bits per sample
    32, 0,                                           // extra size
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // samples per block,
                                                     // coefficients
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
    'f', 'a', 'c', 't', 4, 0, 0, 0, 0, 0, 0, 0,      // sample count
    'd', 'a', 't', 'a', 0, 0, 0, 0};

constexpr int kExtraBytes = 32;
constexpr double kUnitsPerSecond = 10000000.0;

const kvx_waveformat* FirstAudioFormat(const kvx_file* input) {
    if (input == nullptr) return nullptr;
    for (const kvx_stream& slot : input->streams) {
        if (slot.type == KVX_STREAM_TYPE_AUDIO) return kvx_stream_waveformat(&slot);
    }
    return nullptr;
}

// A byte rate too large for the field saturates rather than wrapping.
uint32_t AverageByteRate(uint64_t data_bytes, uint64_t send_duration) {
    if (send_duration == 0) return 0;
    double rate =
        static_cast<double>(data_bytes) / (static_cast<double>(send_duration) / kUnitsPerSecond);
    if (!(rate >= 0.0)) return 0;
    if (rate >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(rate);
}

}  // namespace

void kvx_fill_wav_header(uint8_t* header, const kvx_file* input) {
    std::memcpy(header, kWavTemplate, sizeof kWavTemplate);
    const kvx_waveformat* format = FirstAudioFormat(input);
    if (format == nullptr) return;
    PutU16(header + 22, format->channels);
    PutU32(header + 24, format->samples_per_second);
    PutU32(header + 28, format->average_bytes_per_second);
    PutU16(header + 32, format->block_align);
    PutU16(header + 36, format->extra_size);
    if (format->extra != nullptr)
        std::memcpy(header + 38, format->extra, std::min<int>(format->extra_size, kExtraBytes));
}

int kvx_write_sound(kvx_file* wav, const uint8_t* bytes, uint32_t count) {
    if (wav == nullptr || count == 0) return 0;
    WriteBytes(wav, bytes, count);
    wav->file_size += count;
    return static_cast<int>(count);
}

// The WAV side of kvx_rewrite_header: sizes, byte rate and sample count.
void kvx_complete_wav_header(kvx_file* wav, uint8_t* header) {
    const uint64_t data_bytes = wav->file_size;
    PutU32(header + 4, static_cast<uint32_t>(data_bytes + 82));
    PutU32(header + 28, AverageByteRate(data_bytes, wav->send_duration));
    const uint16_t block_align = GetU16(header + 32);
    const uint16_t samples_per_block = GetU16(header + 38);
    const uint64_t samples = block_align ? data_bytes / block_align * samples_per_block : 0;
    PutU32(header + 78, static_cast<uint32_t>(samples));
    PutU32(header + 86, static_cast<uint32_t>(data_bytes));
    WriteAt(wav, 0, header, KVX_WAV_HEADER_SIZE);
}
