// kvxsplit --info: what the reader makes of a recording's head, and what a
// split would make of its packets: the split itself runs, writing nothing,
// so --info refuses exactly what the split refuses. With --json the same as
// one JSON line (json_report.h).
#include <cinttypes>
#include <cstdio>

#include "cli/commands.h"
#include "cli/json_report.h"
#include "cli/refusal_reason.h"
#include "cli/salvage_report.h"
#include "cli/split_report.h"
#include "splitter/read/kvx.h"
#include "splitter/write/kvx_split.h"

namespace kvxsplit {
namespace {

constexpr double kUnitsPerSecond = 10000000.0;  // 100 ns units

// The whole channel byte (the reader keeps only its low nibble).
int RawChannelByte(const char* path) {
    FILE* f = std::fopen(path, "rb");
    // -1 lies outside the range of a byte, so a failed open cannot be mistaken for a value read
    // from the recording.
    if (f == nullptr) return -1;
    kvx_channel_byte byte{};
    kvx_check_channel_byte(f, &byte);
    std::fclose(f);
    return byte.raw;
}

// Spells the code lowest byte first, the order in which its letters lie in a little-endian field:
// 0x34363248 gives 0x48, 0x32, 0x36, 0x34 and so "H264". A byte outside printable ASCII becomes a
// dot, so a zero code reads "....", and damaged data cannot send control characters to the
// terminal.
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

// Asks for the video format first and for the sound format only when there is none. A stream with
// neither, such as a command stream, still gets its line with number and type.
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

// Needs the recording open: besides `f` it reads the reader's globals for the sound channel and
// the audio stream object, so RunInfo calls it between a successful open and the release.
void PrintRecording(const char* path, const kvx_file& f) {
    int raw = RawChannelByte(path);
    std::printf("recording: %s\n", path);
    std::printf("channel byte: 0x%02X (definition %d, ", raw, g_audio_channel_def);
    // The definition counts from 0 while channels are shown from 1: definition 2 prints as channel
    // 3, and from 4 upwards no channel is named.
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
    // The durations are held in 100 ns units, so 25000000 prints as 2.500 s with the raw number
    // after it. The preroll further down is already in milliseconds and is not divided.
    std::printf("play duration: %.3f s (%" PRIu64 ")\n", f.play_duration / kUnitsPerSecond,
                f.play_duration);
    std::printf("send duration: %.3f s (%" PRIu64 ")\n", f.send_duration / kUnitsPerSecond,
                f.send_duration);
    std::printf("preroll: %" PRIu64 " ms\n", f.preroll);
    std::printf("streams:\n");
    for (int n = 0; n < KVX_MAX_STREAMS; ++n) {
        // Unused entries are skipped without renumbering, so the printed number remains the index
        // into `streams` and may have gaps.
        if (f.streams[n].type != KVX_STREAM_TYPE_NONE) PrintStream(n, f.streams[n]);
    }
    int channels = 0;
    kvx_count_channels(&channels);
    std::printf("channels: %d\n", channels);
}

// Lists just the slots that stay empty: EmptyReason gives "" for a slot with nothing to explain.
// Slot 0 is the sound, slots 1 to 4 are the channels.
void PrintChannels(const kvx_split_stats& stats, bool av_sync) {
    std::printf("split as: %s\n", av_sync ? "AV-sync (one file per channel)" : "normal");
    for (int slot = 0; slot < 5; ++slot) {
        std::string why = EmptyReason(stats, slot, av_sync);
        if (why.empty()) continue;
        if (slot == 0)
            std::printf("  sound: left empty, %s\n", why.c_str());
        else
            std::printf("  channel %d: left empty, %s\n", slot, why.c_str());
    }
}

// Each file's start on the recording's clock, whose 0 is the earliest.
void PrintStarts(const kvx_split_stats& stats) {
    const int64_t zero = kvx_clock_zero_ms(&stats);
    // A negative zero means there is no clock to measure from, so even the heading is left out.
    if (zero < 0) return;
    std::printf("starts on the recording's clock:\n");
    for (int slot = 0; slot < 5; ++slot) {
        const int64_t start = stats.start_ms[slot];
        // A negative start marks a slot without one. Otherwise, with the zero at 5000 ms, a start
        // of 6250 ms prints as 1.250 s.
        if (start < 0) continue;
        const double seconds = static_cast<double>(start - zero) / 1000.0;
        if (slot == 0)
            std::printf("  sound: %.3f s\n", seconds);
        else
            std::printf("  channel %d: %.3f s\n", slot, seconds);
    }
}

// Serves refusals at opening and refusals by the check alike; `refusal.at_open` tells
// RefusalReason which it was. The result is the exit status, so callers return it directly.
int Refuse(const char* path, int rc, const Refusal& refusal) {
    PrintRefusalReason(RefusalReason(refusal, *kvx_last_split_stats()));
    std::fprintf(stderr, "kvxsplit: %s: %s (%d)\n", path, kvx_result_name(rc), rc);
    return 1;
}

}  // namespace

// Switches are taken only ahead of the recording; one placed after it leaves two arguments and
// ends in the usage error. The text goes out in stages, so a recording that opens but fails the
// check still shows its head and tally before the refusal.
int RunInfo(const Args& args) {
    Args rest = args;
    bool json = false;
    while (!rest.empty() && IsOption(rest[0])) {
        if (rest[0] == "--av-sync")
            kvx_force_av_sync(1);
        else if (rest[0] == "--json")
            json = true;
        else
            return UnknownOption(rest[0]);
        rest.erase(rest.begin());
    }
    if (rest.size() != 1) return UsageError();
    // Leaves before anything is opened or printed here, since RunJsonReport opens, checks and
    // releases the recording itself. An --av-sync given alongside has already been applied by the
    // loop above.
    if (json) return RunJsonReport(rest[0], false);
    const char* path = rest[0].c_str();
    int rc = kvx_open_recording(path);
    Refusal refusal{rest[0], rc, true, 0};
    if (rc != KVX_SUCCESS) return Refuse(path, rc, refusal);
    PrintRecording(path, *g_current_recording);
    // Both header values are copied now because the recording is released before they are used. A
    // declared packet count of 0 is taken as a header that was never finished.
    const bool unfinished_header = g_current_recording->data_packets_count == 0;
    refusal.declared_packets = g_current_recording->data_packets_count;
    rc = kvx_check_streams(g_current_recording);
    refusal.code = rc;
    refusal.at_open = false;
    kvx_release_recording();
    // These are the figures of the check just made. They are read after the release, so they must
    // not depend on the recording being open.
    const kvx_split_stats& stats = *kvx_last_split_stats();
    PrintTally(stats);
    if (SalvageMayHelp(rc, unfinished_header, stats)) PrintSalvageHint(rest[0]);
    if (rc != KVX_SUCCESS) return Refuse(path, rc, refusal);
    PrintChannels(stats, g_av_sync_mode);
    PrintStarts(stats);
    // A check that succeeds without finding a picture is no refusal, yet it gets an exit status of
    // its own so that scripts can tell it from a useful recording.
    if (kvx_any_picture(&stats)) return 0;
    std::fprintf(stderr, "kvxsplit: nothing split out of %s: no channel holds a picture\n", path);
    return kNothingSplitOut;
}

}  // namespace kvxsplit
