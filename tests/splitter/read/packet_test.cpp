// Reading data packets: the recorder's layouts, the variable-width fields,
// payload records, compressed payloads, continuations and every refusal.
#include <gtest/gtest.h>

#include "recording_builder.h"
#include "test_support.h"

namespace kvx_test {
namespace {

// Feeds hand-made data packets to the packet reader from memory and checks the records it produces
// or the code with which it refuses. The fixture owns a MemoryStream, a file on top of it and one
// packet, and its Read replaces the stream's content so that a test can read several packets in
// turn. Expected offsets are written as sums of header sizes: 11 bytes for a packet header with
// several payloads, 10 with a single one, and 17 or 15 for a payload header with 8 replicated
// bytes. The last test calls the field parsers directly, without a packet around them. P is the
// packet size that the fixture gives the file.
constexpr uint32_t P = 32768;

class PacketTest : public ::testing::Test {
  protected:
    // The packet size must be set before the packet is created, because kvx_packet_create sizes
    // the data buffer from it.
    void SetUp() override {
        file_ = MemoryFile(&stream_);
        file_->packet_size = P;
        packet_ = kvx_packet_create(file_);
        ASSERT_NE(packet_, nullptr);
    }
    void TearDown() override {
        kvx_packet_destroy(packet_);
        kvx_close(file_);
    }
    // Reads `bytes` as the file's only packet.
    int Read(const Bytes& bytes, bool continuing = false, const kvx_fragment_state* f = nullptr) {
        // Content and position are replaced together. Without the rewind, a second Read in the
        // same test would start where the first one ended.
        stream_.bytes = bytes;
        stream_.pos = 0;
        return kvx_read_packet(packet_, file_, continuing, f);
    }
    // The length is passed explicitly because payload data is not terminated: the bytes after it
    // belong to the next header or to the padding.
    std::string DataOf(const kvx_payload& p) const {
        return std::string(reinterpret_cast<const char*>(p.payload), p.data_length);
    }

    // file_ keeps using this stream through the pointer given in SetUp, so the stream has to
    // outlive it; TearDown closes the file before the members are destroyed.
    MemoryStream stream_;
    kvx_file* file_ = nullptr;
    kvx_packet* packet_ = nullptr;
};

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A packet of `size` bytes starting with `head`, zeros after it.
Bytes Raw(const Bytes& head, uint32_t size = P) {
    Bytes b = head;
    // resize also shortens, so a size below the length of head would cut it.
    b.resize(size, 0);
    return b;
}

TEST_F(PacketTest, RecorderMultiPayloadPacket) {
    // Times in the records are relative to the preroll: 1500 becomes 500 and 1520 becomes 520.
    file_->preroll = 1000;
    Bytes packet = MultiPayloadPacket(
        {Payload{.stream = 2, .key = true, .object_number = 7, .pts = 1500, .data = Text("frame")},
         Payload{.stream = 1,
                 .object_number = 3,
                 .offset = 10,
                 .object_size = 99,
                 .pts = 1520,
                 .data = Text("snd")}},
        {.send_time = 1480, .duration = 40});
    ASSERT_EQ(Read(packet), static_cast<int>(P));
    EXPECT_EQ(packet_->ec_length, 0);
    EXPECT_EQ(packet_->ec_data, nullptr);
    EXPECT_EQ(packet_->length, P);
    EXPECT_EQ(packet_->length_type_flags, 0x11);
    EXPECT_EQ(packet_->send_time, 1480u);
    EXPECT_EQ(packet_->duration, 40);
    // What remains after the 11-byte packet header, two 17-byte payload headers and the 5 + 3 data
    // bytes is padding: 32768 - 11 - 34 - 8 = 32715.
    EXPECT_EQ(packet_->padding_length, P - 11 - 2 * 17 - 8);
    EXPECT_EQ(packet_->payload_data, packet_->data + 11);
    // The payload area counts everything after the header, padding included.
    EXPECT_EQ(packet_->payload_data_length, P - 11);
    ASSERT_EQ(packet_->payload_count, 2);

    const kvx_payload& v = packet_->payloads[0];
    EXPECT_EQ(v.stream_number, 2);
    EXPECT_EQ(v.key_frame, 1);
    EXPECT_EQ(v.media_object_number, 7u);
    EXPECT_EQ(v.media_object_offset, 0u);
    // The builder was given no object size here, so the size is that of the data, 5 for "frame";
    // the second payload sets 99 itself.
    EXPECT_EQ(v.media_object_size, 5u);
    EXPECT_EQ(v.presentation_time, 500u);
    EXPECT_EQ(v.replicated_length, 8u);
    // Stream byte, object number, four offset bytes and the replicated length make 7 bytes before
    // the replicated data.
    EXPECT_EQ(v.replicated_data, packet_->data + 11 + 7);
    EXPECT_EQ(v.header, packet_->data + 11);
    EXPECT_EQ(DataOf(v), "frame");

    const kvx_payload& a = packet_->payloads[1];
    EXPECT_EQ(a.stream_number, 1);
    EXPECT_EQ(a.key_frame, 0);
    EXPECT_EQ(a.media_object_offset, 10u);
    EXPECT_EQ(a.media_object_size, 99u);
    EXPECT_EQ(a.presentation_time, 520u);
    // The second payload header directly follows the first one's 17 header bytes and 5 data bytes,
    // at 11 + 17 + 5 = 33.
    EXPECT_EQ(a.header, packet_->data + 11 + 17 + 5);
    EXPECT_EQ(DataOf(a), "snd");
}

TEST_F(PacketTest, SinglePayloadTakesTheRestOfTheArea) {
    Bytes packet = SinglePayloadPacket(
        Payload{.stream = 3, .key = true, .pts = 80, .data = Bytes(1000, 9)}, {.send_time = 70});
    ASSERT_EQ(Read(packet), static_cast<int>(P));
    ASSERT_EQ(packet_->payload_count, 1);
    // A single payload has neither the count byte nor its own two-byte length, hence 10 and 15
    // instead of 11 and 17. Its length is what the padding leaves: 32768 - 25 - 31743 = 1000.
    EXPECT_EQ(packet_->padding_length, P - 10 - 15 - 1000);
    EXPECT_EQ(packet_->payloads[0].data_length, 1000u);
    EXPECT_EQ(packet_->payloads[0].payload, packet_->data + 25);
    EXPECT_EQ(packet_->payloads[0].stream_number, 3);
}

TEST_F(PacketTest, ErrorCorrectionDataIsSkipped) {
    Bytes packet = {0x82, 0xAB, 0xCD};
    // The inner packet is made 3 bytes smaller to leave room for the flag byte and its two data
    // bytes, so that the total is still P.
    PutBytes(packet, MultiPayloadPacket({Payload{.data = Text("x")}}, {.size = P - 3}));
    ASSERT_EQ(Read(packet), static_cast<int>(P));
    // In 0x82 the high bit says that error correction data is present, and the low four bits give
    // its length, 2. The length and type flags are then read from offset 3 and not from offset 0.
    EXPECT_EQ(packet_->ec_length, 2);
    EXPECT_EQ(packet_->ec_data, packet_->data + 1);
    EXPECT_EQ(packet_->length_type_flags, 0x11);
    ASSERT_EQ(packet_->payload_count, 1);
    EXPECT_EQ(DataOf(packet_->payloads[0]), "x");
}

TEST_F(PacketTest, ShortPacketLengthBecomesPadding) {
    // Packet length u16 = 32000, padding u16 = 0, one payload filling the rest.
    Bytes packet = {0x51, 0x5D};
    PutU16(packet, 32000);
    PutU16(packet, 0);
    PutU32(packet, 0);
    PutU16(packet, 0);
    // The low six bits count the payloads, here 1, and 0x80 says that payload lengths are 16 bits
    // wide.
    PutU8(packet, 0x81);
    // The packet header takes 13 bytes here, 2 more than usual for the explicit packet length,
    // which leaves 31970 bytes of data.
    uint32_t data = 32000 - 13 - 17;
    PutBytes(packet, PayloadHeader(Payload{.data = Bytes(data)}, true));
    packet.resize(P, 0);
    ASSERT_EQ(Read(packet), static_cast<int>(P));
    // The record holds the full packet size and not the declared 32000. The difference of 768 is
    // added to the declared padding of 0, so the data length still comes out right.
    EXPECT_EQ(packet_->length, P);
    EXPECT_EQ(packet_->padding_length, 768u);
    EXPECT_EQ(packet_->payloads[0].data_length, data);
}

// name also becomes the name of the test, so it may hold only characters that are valid in a C++
// identifier, and it must be unique in the table.
struct BadPacket {
    const char* name;
    std::function<Bytes()> make;
    int expected;
};

Bytes PacketWithPayload(Payload p) {
    return MultiPayloadPacket({p});
}

// Three codes are expected: KVX_ERROR_INVALID_VALUE for flags or counts that are not accepted,
// KVX_ERROR_INVALID_LENGTH for sizes that do not fit the packet, and KVX_ERROR_EOF when the file
// ends first. Some entries are off by little: padding of P - 20 leaves 9 bytes after the 11-byte
// packet header, too few for a 17-byte payload header.
const BadPacket kBadPackets[] = {
    {"OpaqueDataFlag",
     [] {
         // 0x90 is the present bit 0x80 together with the opaque data bit 0x10.
         return Raw({0x90, 0, 0, 0x11, 0x5D});
     },
     KVX_ERROR_INVALID_VALUE},
    {"ErrorCorrectionLength3",
     [] {
         // Three data bytes do follow, so the refusal is for the length itself and not for lack of
         // data.
         return Raw({0x83, 0, 0, 0, 0x11, 0x5D});
     },
     KVX_ERROR_INVALID_VALUE},
    {"ErrorCorrectionLengthType",
     [] {
         // The length is the accepted 2, but 0x20 sets a length type other than 0.
         return Raw({0xA2, 0, 0, 0x11, 0x5D});
     },
     KVX_ERROR_INVALID_VALUE},
    {"PayloadLengthTypeByte",
     [] { return MultiPayloadPacket({Payload{.data = Bytes(4)}}, {.payload_flags = 0x41}); },
     KVX_ERROR_INVALID_VALUE},
    {"PayloadCountZero",
     [] { return MultiPayloadPacket({Payload{.data = Bytes(4)}}, {.payload_flags = 0x80}); },
     KVX_ERROR_INVALID_VALUE},
    {"PacketLengthAboveSize",
     [] {
         Bytes b = {0x71, 0x5D};  // packet length u32
         PutU32(b, P + 1);
         return Raw(b);
     },
     KVX_ERROR_INVALID_LENGTH},
    {"PaddingBeyondPacket",
     [] { return MultiPayloadPacket({Payload{.data = Bytes(4)}}, {.padding = 40000}); },
     KVX_ERROR_INVALID_LENGTH},
    {"PaddingOverlapsPayloadHeaders",
     [] { return MultiPayloadPacket({Payload{.data = Bytes(4)}}, {.padding = P - 20}); },
     KVX_ERROR_INVALID_LENGTH},
    {"ReplicatedLength4",
     [] {
         // Replicated data begins with a 4-byte object size and a 4-byte time, so 4 bytes cannot
         // hold both. Other tests here show that 0, 1 and 8 are accepted.
         return PacketWithPayload(
             {.replicated_length = 4, .replicated = Bytes(4), .data = Bytes(4)});
     },
     KVX_ERROR_INVALID_LENGTH},
    {"PayloadLengthPastArea", [] { return PacketWithPayload({.length = 200, .data = Bytes(100)}); },
     KVX_ERROR_INVALID_LENGTH},
    {"CompressedSubPayloadsDoNotAddUp",
     [] {
         // The first sub-payload uses 4 of the 6 bytes. The next one then declares 4 data bytes,
         // but only the 'd' is left.
         return PacketWithPayload(
             {.replicated_length = 1, .replicated = {40}, .data = {3, 'a', 'b', 'c', 4, 'd'}});
     },
     KVX_ERROR_INVALID_LENGTH},
    {"LastPayloadHeaderAtBufferEnd",
     [] {
         // No padding and a second payload starting 5 bytes before the end:
         // its object size field would lie past the packet.
         Bytes b = MultiPayloadPacket({Payload{.data = Bytes(P - 11 - 17 - 5)}},
                                      {.payload_flags = 0x82, .padding = 0});
         // The second header needs 7 bytes up to its replicated length. Five are left, so its
         // 4-byte offset field is cut after three bytes.
         for (size_t i = P - 5; i < P; ++i) b[i] = 0x02;
         return b;
     },
     KVX_ERROR_INVALID_LENGTH},
    {"FlagsMissingAtEnd",
     [] {
         // After the error correction data one byte remains, where the two flag bytes are needed.
         return Raw({0x82, 0, 0}, 4);
     },
     KVX_ERROR_INVALID_LENGTH},
    {"FieldsMissingAtEnd",
     [] {
         // Two flag bytes and a 16-bit padding length leave 2 bytes for the send time and
         // duration, which need 6.
         return Raw({0x11, 0x5D, 0, 0}, 6);
     },
     KVX_ERROR_INVALID_LENGTH},
    {"Truncated", [] { return Bytes(100, 0x11); }, KVX_ERROR_EOF},
};

class BadPacketTest : public PacketTest, public ::testing::WithParamInterface<BadPacket> {};

TEST_P(BadPacketTest, IsRefused) {
    Bytes bytes = GetParam().make();
    // Short packets are read from a file whose packet size is theirs.
    if (bytes.size() < P && std::string(GetParam().name) != "Truncated")
        file_->packet_size = static_cast<uint32_t>(bytes.size());
    EXPECT_EQ(Read(bytes), GetParam().expected) << kvx_result_name(GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, BadPacketTest, ::testing::ValuesIn(kBadPackets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PacketTest, TwoPayloadsWithWordLengths) {
    Bytes packet = MultiPayloadPacket(
        {Payload{.data = Text("ab")}, Payload{.stream = 4, .data = Text("cde")}});
    // The last of the 11 header bytes holds the payload count 2 and, as 0x80, the 16-bit length
    // type.
    EXPECT_EQ(packet[11 - 1], 0x82);
    ASSERT_EQ(Read(packet), static_cast<int>(P));
    ASSERT_EQ(packet_->payload_count, 2);
    EXPECT_EQ(DataOf(packet_->payloads[1]), "cde");
}

TEST_F(PacketTest, PrerollIsSubtractedButNeverBelowZero) {
    // With a preroll of 2000 and a time of 1234, plain unsigned subtraction would wrap to a huge
    // value; the record must hold 0.
    struct {
        uint64_t preroll;
        uint32_t pts, expected;
    } cases[] = {{0, 1234, 1234}, {1000, 1234, 234}, {1234, 1234, 0}, {2000, 1234, 0}};
    for (const auto& c : cases) {
        file_->preroll = c.preroll;
        ASSERT_EQ(Read(PacketWithPayload({.pts = c.pts, .data = Bytes(3)})), static_cast<int>(P));
        EXPECT_EQ(packet_->payloads[0].presentation_time, c.expected) << c.preroll << " " << c.pts;
    }
}

TEST_F(PacketTest, WithoutReplicatedDataThePacketSendTimeIsUsed) {
    file_->preroll = 100;
    ASSERT_EQ(Read(MultiPayloadPacket({Payload{.replicated_length = 0, .data = Bytes(3)}},
                                      {.send_time = 900})),
              static_cast<int>(P));
    // The send time is reduced by the preroll just as an object's own time would be: 900 - 100 =
    // 800.
    EXPECT_EQ(packet_->payloads[0].presentation_time, 800u);
    EXPECT_EQ(packet_->payloads[0].replicated_data, nullptr);
}

TEST_F(PacketTest, CompressedPayloadBecomesOneRecordPerSubPayload) {
    file_->preroll = 1000;
    // Each sub-payload is a length byte followed by that many data bytes. The final 0 is an empty
    // sub-payload, which still gets a record.
    Bytes subs = {3, 'a', 'b', 'c', 2, 'd', 'e', 0};
    Bytes packet = MultiPayloadPacket({Payload{.stream = 2,
                                               .key = true,
                                               .object_number = 5,
                                               .offset = 5000,
                                               .replicated_length = 1,
                                               .replicated = {40},
                                               .data = subs},
                                       Payload{.stream = 1, .data = Text("z")}});
    ASSERT_EQ(Read(packet), static_cast<int>(P));
    // Three records come from the sub-payloads and one from the ordinary payload after them.
    ASSERT_EQ(packet_->payload_count, 4);
    const char* want[] = {"abc", "de", ""};
    for (int k = 0; k < 3; ++k) {
        const kvx_payload& p = packet_->payloads[k];
        EXPECT_EQ(DataOf(p), want[k]);
        // A replicated length of 1 marks a compressed payload. Its offset field then holds the
        // time of the first sub-payload, and the replicated byte the step between them: 5000 -
        // 1000 = 4000, then 4040 and 4080.
        EXPECT_EQ(p.presentation_time, 4000u + 40 * k);
        EXPECT_EQ(p.stream_number, 2);
        EXPECT_EQ(p.key_frame, 1);
        EXPECT_EQ(p.media_object_number, 0u);
        EXPECT_EQ(p.media_object_offset, 0u);
        EXPECT_EQ(p.replicated_data, nullptr);
        // Each sub-payload is a complete object, so its size equals its data length and its offset
        // is 0.
        EXPECT_EQ(p.media_object_size, p.data_length);
    }
    EXPECT_EQ(DataOf(packet_->payloads[3]), "z");
}

TEST_F(PacketTest, ManySubPayloadsGrowTheRecordArrayAndResetKeepsIt) {
    Bytes subs;
    // The data byte is the index cut to 8 bits, so record 299 must hold 299 - 256 = 43.
    for (int i = 0; i < 300; ++i) {
        subs.push_back(1);
        subs.push_back(static_cast<uint8_t>(i));
    }
    ASSERT_EQ(Read(PacketWithPayload({.replicated_length = 1, .replicated = {1}, .data = subs})),
              static_cast<int>(P));
    ASSERT_EQ(packet_->payload_count, 300);
    EXPECT_GE(packet_->payloads_capacity, 300);
    EXPECT_EQ(packet_->payloads[299].payload[0], static_cast<uint8_t>(299));
    EXPECT_EQ(packet_->payloads[299].presentation_time, 299u);

    // The two pointers are kept to show that the reset clears both blocks in place and does not
    // allocate new ones.
    kvx_payload* records = packet_->payloads;
    uint8_t* data = packet_->data;
    kvx_packet_reset(packet_, file_, false);
    EXPECT_EQ(packet_->payloads, records);
    EXPECT_EQ(packet_->data, data);
    EXPECT_EQ(packet_->payload_count, 0);
    // The capacity goes back to its starting value although the block is the same one, so after a
    // reset only that many records may be counted on before the array grows again.
    EXPECT_EQ(packet_->payloads_capacity, KVX_PAYLOAD_CAPACITY);
    EXPECT_EQ(packet_->send_time, 0u);
    EXPECT_EQ(packet_->payloads[0].payload, nullptr);
    EXPECT_EQ(std::count(data, data + P, 0), static_cast<long>(P));
    // Still usable after the reset.
    ASSERT_EQ(Read(PacketWithPayload({.replicated_length = 1, .replicated = {1}, .data = subs})),
              static_cast<int>(P));
    EXPECT_EQ(packet_->payload_count, 300);
}

// Builds the state left by an object that is not yet complete. It has the stream byte at 1, the
// replicated length 8 at 7, and then the object size at 8, its time at 12 and the bytes collected
// so far at 16. All other bytes are 0.
kvx_fragment_state Fragment(uint8_t stream_byte, uint32_t size, uint32_t pts, uint32_t collected) {
    kvx_fragment_state f{};
    f.bytes[0] = 17;
    f.bytes[1] = stream_byte;
    f.bytes[7] = 8;
    Bytes b;
    PutU32(b, size);
    PutU32(b, pts);
    PutU32(b, collected);
    std::copy(b.begin(), b.end(), f.bytes + 8);
    return f;
}

TEST_F(PacketTest, ContinuationTakesItsFieldsFromTheFragmentState) {
    file_->preroll = 100;
    // In 0x82 the high bit is the key frame flag and the rest is stream 2. Of the 32100 bytes
    // 32000 are collected, so 100 are still to come.
    kvx_fragment_state f = Fragment(0x82, 32100, 7777, 32000);
    // The packet's own header fields say something else; the state wins.
    Bytes packet = MultiPayloadPacket({Payload{.stream = 9,
                                               .offset = 1,
                                               .object_size = 5,
                                               .pts = 1,
                                               .length = 3,
                                               .data = Bytes(100, 7)},
                                       Payload{.stream = 1, .pts = 7800, .data = Text("s")}});
    ASSERT_EQ(Read(packet, true, &f), static_cast<int>(P));
    ASSERT_EQ(packet_->payload_count, 2);
    const kvx_payload& c = packet_->payloads[0];
    EXPECT_EQ(c.stream_number, 2);
    EXPECT_EQ(c.key_frame, 1);
    EXPECT_EQ(c.media_object_size, 32100u);
    EXPECT_EQ(c.media_object_offset, 32000u);
    EXPECT_EQ(c.presentation_time, 7677u);
    // The length is 32100 - 32000 and not the 3 from the header. With 3, the next payload header
    // would be looked for in the middle of this data.
    EXPECT_EQ(c.data_length, 100u);
    // Only the first payload continues.
    EXPECT_EQ(packet_->payloads[1].stream_number, 1);
    EXPECT_EQ(packet_->payloads[1].presentation_time, 7700u);
    EXPECT_EQ(DataOf(packet_->payloads[1]), "s");
}

TEST_F(PacketTest, ContinuationAppliesOnlyWithSeveralPayloads) {
    kvx_fragment_state f = Fragment(0x82, 50000, 7777, 32000);
    ASSERT_EQ(Read(MultiPayloadPacket({Payload{.stream = 3, .data = Bytes(10)}}), true, &f),
              static_cast<int>(P));
    EXPECT_EQ(packet_->payloads[0].stream_number, 3);
    EXPECT_EQ(packet_->payloads[0].data_length, 10u);
    // A state that claims more collected than the object holds cannot continue.
    f = Fragment(0x82, 100, 0, 200);
    // With 200 collected out of 100, the remaining length would wrap below zero, so the packet has
    // to be refused before that value is used.
    EXPECT_EQ(
        Read(MultiPayloadPacket({Payload{.data = Bytes(10)}, Payload{.data = Bytes(1)}}), true, &f),
        KVX_ERROR_INVALID_LENGTH);
}

TEST_F(PacketTest, GetPacketCountsAndStopsAtTheDeclaredCount) {
    file_->data_packets_count = 2;
    stream_.bytes = PacketWithPayload({.data = Text("one")});
    PutBytes(stream_.bytes, PacketWithPayload({.data = Text("two")}));
    stream_.bytes.resize(stream_.bytes.size() + 100, 0);  // a trailing index, never read
    ASSERT_EQ(kvx_get_packet(file_, packet_, false, nullptr), static_cast<int>(P));
    EXPECT_EQ(DataOf(packet_->payloads[0]), "one");
    ASSERT_EQ(kvx_get_packet(file_, packet_, false, nullptr), static_cast<int>(P));
    EXPECT_EQ(DataOf(packet_->payloads[0]), "two");
    EXPECT_EQ(file_->packets_read, 2u);
    EXPECT_EQ(file_->position, 2u * P);
    // Once the declared count is reached the call returns 0, which means the end and not an error,
    // and the stream must not move.
    size_t before = stream_.pos;
    EXPECT_EQ(kvx_get_packet(file_, packet_, false, nullptr), 0);
    EXPECT_EQ(stream_.pos, before);

    // One more packet is now declared, but only the 100 trailing bytes are left. The failed read
    // must not be counted.
    file_->data_packets_count = 3;
    EXPECT_EQ(kvx_get_packet(file_, packet_, false, nullptr), KVX_ERROR_EOF);
    EXPECT_EQ(file_->packets_read, 2u);
}

TEST_F(PacketTest, MissingArgumentsAndSizes) {
    EXPECT_EQ(kvx_get_packet(nullptr, packet_, false, nullptr), KVX_ERROR_INTERNAL);
    EXPECT_EQ(kvx_get_packet(file_, nullptr, false, nullptr), KVX_ERROR_INTERNAL);
    EXPECT_EQ(kvx_read_packet(nullptr, file_, false, nullptr), KVX_ERROR_INTERNAL);
    uint8_t area[4] = {};
    EXPECT_EQ(kvx_parse_payloads(false, area, nullptr, 0, true, 0x5D, 4, nullptr),
              KVX_ERROR_INTERNAL);
    // The first argument asks for a continuation while the last, the fragment state, is null.
    EXPECT_EQ(kvx_parse_payloads(true, area, packet_, 0, true, 0x5D, 4, nullptr),
              KVX_ERROR_INTERNAL);
    file_->packet_size = 0;
    EXPECT_EQ(Read(Bytes(10)), KVX_ERROR_INVALID_LENGTH);
    EXPECT_EQ(kvx_packet_create(nullptr), nullptr);
}

TEST_F(PacketTest, SmallBufferGrowsToThePacketSize) {
    file_->packet_size = 64;
    // This packet gets its buffer while the packet size is 64, so the read below has to enlarge
    // it. That must happen before parsing, because the payload records point into the buffer.
    kvx_packet* small = kvx_packet_create(file_);
    ASSERT_EQ(small->data_size, 64u);
    file_->packet_size = P;
    stream_.bytes = PacketWithPayload({.data = Text("grown")});
    ASSERT_EQ(kvx_read_packet(small, file_, false, nullptr), static_cast<int>(P));
    EXPECT_EQ(small->data_size, P);
    EXPECT_EQ(DataOf(small->payloads[0]), "grown");
    kvx_packet_destroy(small);
    kvx_packet_destroy(nullptr);
}

// Bits 1-2, 3-4 and 5-6 of the flags give the widths of the sequence, padding and packet length: 0
// for absent, then 1, 2 or 4 bytes. The fields are stored in the order length, sequence, padding,
// followed by 6 bytes of send time and duration. So 0x2A uses 3 * 1 + 6 = 9 bytes, and 0x7E uses 3
// * 4 + 6 = 18.
TEST(PacketFieldsTest, VariableWidthFieldsFollowTheirLengthTypes) {
    struct Case {
        uint8_t flags;
        Bytes bytes;
        int used;
        uint32_t length, sequence, padding;
    } cases[] = {
        {0x00, {1, 0, 0, 0, 2, 0}, 6, 0, 0, 0},
        {0x10, {5, 0, 1, 0, 0, 0, 2, 0}, 8, 0, 0, 5},
        {0x7E, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 18, 1, 2, 3},
        {0x2A, {9, 8, 7, 0, 0, 0, 0, 0, 0}, 9, 9, 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        kvx_packet p{};
        EXPECT_EQ(kvx_parse_packet_lengths(c.bytes.data(), &p, c.flags,
                                           static_cast<uint32_t>(c.bytes.size())),
                  c.used);
        EXPECT_EQ(p.length, c.length);
        EXPECT_EQ(p.sequence, c.sequence);
        EXPECT_EQ(p.padding_length, c.padding);
        // One byte less than needed must be refused, so the limit is exact in each case.
        EXPECT_EQ(kvx_parse_packet_lengths(c.bytes.data(), &p, c.flags,
                                           static_cast<uint32_t>(c.bytes.size() - 1)),
                  KVX_ERROR_INVALID_LENGTH);
    }
    kvx_payload pl{};
    Bytes b = {0x34, 0x12, 1, 0, 0, 0, 8};
    // From the low bits up, 0x2D gives widths of 1 for the replicated length, 4 for the offset and
    // 2 for the object number. They are stored in the opposite order, number first.
    EXPECT_EQ(kvx_parse_payload_lengths(b.data(), &pl, 0x2D, 7), 7);  // u16, u32, u8
    EXPECT_EQ(pl.media_object_number, 0x1234u);
    EXPECT_EQ(pl.media_object_offset, 1u);
    EXPECT_EQ(pl.replicated_length, 8u);
    EXPECT_EQ(kvx_parse_payload_lengths(b.data(), &pl, 0x2D, 6), KVX_ERROR_INVALID_LENGTH);
    // With no fields at all nothing is read, so a null pointer and a limit of 0 are accepted.
    EXPECT_EQ(kvx_parse_payload_lengths(nullptr, &pl, 0x00, 0), 0);
}

}  // namespace
}  // namespace kvx_test
