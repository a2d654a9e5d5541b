// Writes the fuzzers' starting points: small recordings in the recorder's
// layouts and single packets, into SEED_DIR/<target>/.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "recording_builder.h"

using namespace kvx_test;

namespace {

void WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// A 40000-byte key frame spread over two packets, the second holding its rest
// alone in the single-payload form, then a packet of sound and video.
std::vector<Bytes> RecorderPackets() {
    Bytes frame(40000);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7);
    // 32768 less 28 leaves 32740 bytes of the frame for the first packet, so the second carries
    // the other 7260 at offset 32740. Both payloads repeat stream, object size and time, as pieces
    // of one object do.
    uint32_t first = 32768 - 11 - 17;
    Payload head{.stream = 2,
                 .key = true,
                 .object_size = 40000,
                 .pts = 100,
                 .data = Bytes(frame.begin(), frame.begin() + first)};
    Payload rest{.stream = 2,
                 .key = true,
                 .offset = first,
                 .object_size = 40000,
                 .pts = 100,
                 .data = Bytes(frame.begin() + first, frame.end())};
    Payload sound{.stream = 1, .key = true, .pts = 120, .data = {0xE1, 0x1E, 1, 2, 3, 4}};
    Payload p_frame{.stream = 3, .object_number = 1, .pts = 140, .data = Bytes(300, 5)};
    return {MultiPayloadPacket({head}, {.send_time = 100}),
            SinglePayloadPacket(rest, {.send_time = 100}),
            MultiPayloadPacket({sound, p_frame}, {.send_time = 120, .duration = 20})};
}

// In ASF a replicated length of 1 marks compressed payloads: the offset field then carries the
// presentation time, 500, and the one replicated byte the time step, 20. The data is a row of
// lengths with their bytes: 2 (9, 9), 1 (8) and an empty one.
Bytes CompressedPacket() {
    return MultiPayloadPacket({Payload{.stream = 1,
                                       .offset = 500,
                                       .replicated_length = 1,
                                       .replicated = {20},
                                       .data = {2, 9, 9, 1, 8, 0}},
                               Payload{.stream = 2, .data = Bytes(10, 1)}});
}

// The three bytes in front are taken off the size of the packet behind them, so the whole still
// measures 3 + 32765 = 32768 bytes.
Bytes ErrorCorrectedPacket() {
    Bytes b = {0x82, 0, 0};
    PutBytes(b, MultiPayloadPacket({Payload{.data = Bytes(20, 3)}}, {.size = 32768 - 3}));
    return b;
}

// The packet fuzzer's input: continuation flag, 20 bytes of fragment state,
// u32 preroll, then the packet without its trailing zeros.
Bytes PacketSeed(const Bytes& packet, bool continuing) {
    Bytes b = {static_cast<uint8_t>(continuing)};
    b.resize(1 + 20, 0);
    if (continuing) {
        // The state starts at b[1], so its byte n is b[1 + n]. At 8 stands the object's size and
        // at 16 what has been collected: 32740 of 50000 bytes, an object still open.
        b[1] = 0x82;
        b[7 + 0] = 8;
        PatchU32(b, 1 + 8, 50000);
        PatchU32(b, 1 + 16, 32740);
    }
    PutU32(b, 100);
    // Trailing zeros can go because the packet target fills its input up to 32768 bytes with zeros
    // again.
    size_t end = packet.size();
    while (end > 0 && packet[end - 1] == 0) --end;
    b.insert(b.end(), packet.begin(), packet.begin() + static_cast<long>(end));
    return b;
}

// Two channels with sound: whole key frames, sound objects cut inside a
// block and between the marker bytes, a single-payload packet.
std::vector<Bytes> SoundPackets() {
    // Three blocks of 258 bytes, 774 in all. The filling rises by one per byte, so the marker pair
    // E1 1E turns up only at block starts.
    Bytes block_run;
    for (int b = 0; b < 3; ++b) {
        block_run.push_back(0xE1);
        block_run.push_back(0x1E);
        for (int i = 0; i < 256; ++i) block_run.push_back(static_cast<uint8_t>(b * 31 + i));
    }
    // The second block starts at 258 and the third at 516. The cut at 300 falls 42 bytes into the
    // second block, and the cut at 517 parts the third block's E1 from its 1E.
    Bytes first(block_run.begin(), block_run.begin() + 300);
    Bytes second(block_run.begin() + 300, block_run.begin() + 517);
    Bytes third(block_run.begin() + 517, block_run.end());
    Payload key2{.stream = 2, .key = true, .pts = 700, .data = Bytes(900, 0x21)};
    Payload key3{.stream = 3, .key = true, .pts = 710, .data = Bytes(1200, 0x31)};
    Payload sound1{.stream = 1, .object_number = 1, .pts = 720, .data = first};
    Payload sound2{.stream = 1, .object_number = 2, .pts = 740, .data = second};
    Payload p2{.stream = 2, .object_number = 1, .pts = 760, .data = Bytes(400, 0x22)};
    Payload sound3{.stream = 1, .object_number = 3, .pts = 780, .data = third};
    return {MultiPayloadPacket({key2, key3, sound1}, {.send_time = 700}),
            MultiPayloadPacket({sound2, p2}, {.send_time = 740}),
            SinglePayloadPacket(sound3, {.send_time = 780})};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds SEED_DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    std::string open_dir = dir + "/fuzz_open_recording";
    std::string packet_dir = dir + "/fuzz_read_packet";
    std::string split_dir = dir + "/fuzz_split_recording";
    // mkdir makes one level at a time, so dir has to come first. A folder left from an earlier run
    // only makes its call fail, which is ignored.
    for (const std::string& d : {dir, open_dir, packet_dir, split_dir}) mkdir(d.c_str(), 0755);

    RecordingBuilder plain;
    plain.packets = RecorderPackets();
    WriteFile(open_dir + "/recorder.kvx", plain.Build());

    RecordingBuilder varied;
    varied.file.preroll = 3000;
    varied.channel_byte = 0x13;
    varied.objects[RecordingBuilder::kExtension] = HeaderExtensionObject(
        {ExtendedStreamPropertiesObject({.number = 3, .tail = AudioStream(3)})});
    varied.objects.push_back(Object(6, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'h', 0}));
    varied.packets = {CompressedPacket(), ErrorCorrectedPacket()};
    WriteFile(open_dir + "/varied.kvx", varied.Build());

    WriteFile(split_dir + "/recorder.kvx", plain.Build());
    RecordingBuilder sound;
    // SoundPackets puts a key frame in stream 3, so the header declares that stream too; the split
    // target splits only recordings with more than one channel.
    sound.objects.push_back(VideoStream(3));
    sound.channel_byte = 0x01;
    sound.packets = SoundPackets();
    WriteFile(split_dir + "/sound.kvx", sound.Build());

    RecordingBuilder head_only;
    WriteFile(open_dir + "/head_only.kvx", head_only.Build());

    std::vector<Bytes> packets = RecorderPackets();
    // The flag decides how a packet is met: the rest of the frame needs an open object to
    // continue, while two_payloads brings new objects although the state says one is still open.
    WriteFile(packet_dir + "/first_fragment", PacketSeed(packets[0], false));
    WriteFile(packet_dir + "/continuation", PacketSeed(packets[1], true));
    WriteFile(packet_dir + "/two_payloads", PacketSeed(packets[2], true));
    WriteFile(packet_dir + "/compressed", PacketSeed(CompressedPacket(), false));
    WriteFile(packet_dir + "/error_correction", PacketSeed(ErrorCorrectedPacket(), false));
    return 0;
}
