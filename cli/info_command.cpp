// kvxsplit --info: what the reader makes of a recording's head.
#include <cinttypes>
#include <cstdio>

#include "cli/commands.h"
#include "cli/packet_census.h"
#include "splitter/read/kvx.h"

namespace kvxsplit {
namespace {

constexpr long kChannelByteAt = 649;
constexpr double kUnitsPerSecond = 10000000.0;  // 100 ns units

// The whole byte at 649 (the reader keeps only its low nibble).
int RawChannelByte(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return -1;
    int c = std::fseek(f, kChannelByteAt, SEEK_SET) == 0 ? std::fgetc(f) : EOF;
    std::fclose(f);
    return c == EOF ? 0 : c;
}

std::string FourCC(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((v >> (8 * i)) & 0xFF);
        s += (c >= 32 && c < 127) ? c : '.';
    }
    return s;
}

const char* TypeName(uint32_t type) {
    switch (type) {
        case KVX_STREAM_TYPE_AUDIO:
            return "audio";
        case KVX_STREAM_TYPE_VIDEO:
            return "video";
        case KVX_STREAM_TYPE_COMMAND:
            return "command";
        default:
            return "unknown";
    }
}

void PrintStream(int number, const kvx_stream& s) {
    std::printf("  stream %d: %s", number, TypeName(s.type));
    if (const kvx_bitmapinfo* v = kvx_stream_bitmapinfo(&s)) {
        std::printf(", fourcc %s (0x%08" PRIX32 "), %" PRIu32 "x%" PRIu32 ", %u bit",
                    FourCC(v->compression).c_str(), v->compression, v->width, v->height,
                    v->bit_count);
    } else if (const kvx_waveformat* a = kvx_stream_waveformat(&s)) {
        std::printf(", format tag 0x%04X%s, %u channel(s), %" PRIu32 " Hz, %" PRIu32
                    " bytes/s, block align %u, %u bits, extra %u",
                    a->format_tag, a->format_tag == 2 ? " (MS ADPCM)" : "", a->channels,
                    a->samples_per_second, a->average_bytes_per_second, a->block_align,
                    a->bits_per_sample, a->extra_size);
    }
    if (s.flags & KVX_STREAM_IN_EXTENDED) std::printf(", declared in extended properties");
    std::printf("\n");
}

void PrintRecording(const char* path, const kvx_file& f) {
    int raw = RawChannelByte(path);
    std::printf("recording: %s\n", path);
    std::printf("channel byte: 0x%02X (definition %d, ", raw, g_audio_channel_def);
    if (g_audio_channel_def < 4)
        std::printf("sound owned by channel %d)\n", g_audio_channel_def + 1);
    else
        std::printf("names no channel)\n");
    std::printf("header: %" PRIu64 " bytes, %u objects; data object at %" PRIu64 "\n",
                f.header->size, f.header->object_count, f.data_position);
    std::printf("audio stream object: %" PRIu64 " bytes at %" PRIu64 "\n", g_audio_object_size,
                g_audio_object_offset);
    std::printf("packet size: %" PRIu32 "\n", f.packet_size);
    std::printf("packet count: %" PRIu64 "\n", f.data_packets_count);
    std::printf("play duration: %.3f s (%" PRIu64 ")\n", f.play_duration / kUnitsPerSecond,
                f.play_duration);
    std::printf("send duration: %.3f s (%" PRIu64 ")\n", f.send_duration / kUnitsPerSecond,
                f.send_duration);
    std::printf("preroll: %" PRIu64 " ms\n", f.preroll);
    std::printf("streams:\n");
    for (int n = 0; n < KVX_MAX_STREAMS; ++n) {
        if (f.streams[n].type != KVX_STREAM_TYPE_NONE) PrintStream(n, f.streams[n]);
    }
    int channels = 0;
    kvx_count_channels(&channels);
    std::printf("channels: %d\n", channels);
}

void PrintCensus(const PacketCensus& census) {
    std::printf("packets read: %" PRIu64 "\n", census.packets);
    for (int n = 0; n < KVX_MAX_STREAMS; ++n) {
        const StreamCensus& s = census.streams[n];
        if (s.bytes == 0 && s.objects == 0) continue;
        std::printf("  stream %d: %" PRIu64 " objects (%" PRIu64 " key), %" PRIu64 " bytes\n", n,
                    s.objects, s.key_frames, s.bytes);
    }
}

}  // namespace

int RunInfo(const Args& args) {
    if (args.size() != 1) {
        PrintUsage();
        return 2;
    }
    const char* path = args[0].c_str();
    int rc = kvx_open_recording(path);
    if (rc != KVX_SUCCESS) {
        std::fprintf(stderr, "kvxsplit: %s: %s (%d)\n", path, kvx_result_name(rc), rc);
        return 1;
    }
    PrintRecording(path, *g_current_recording);
    auto* census = new PacketCensus;
    rc = TakePacketCensus(g_current_recording, census);
    PrintCensus(*census);
    delete census;
    kvx_release_recording();
    if (rc != KVX_SUCCESS) {
        std::fprintf(stderr, "kvxsplit: %s: %s (%d)\n", path, kvx_result_name(rc), rc);
        return 1;
    }
    return 0;
}

}  // namespace kvxsplit
