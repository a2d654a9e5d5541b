/*
 * Assembles a binary recording in memory, innermost pieces first: the little-endian appenders fill
 * payloads, Object() puts a GUID and a size in front of them, and RecordingBuilder joins the
 * objects, the header, the data section and the packets. Optional fields replace a computed size
 * or count without changing the bytes they describe, so one field can be made to disagree with its
 * content. Build() recomputes the layout from the public fields on each call and keeps no result,
 * so a test sets the fields first and then calls Build(), Write() or HeaderSize().
 */
#include "recording_builder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace kvx_test {
namespace {

// The first three parts are numbers and get stored low byte first; d4 is already in stored order
// and is copied as it stands.
struct GuidParts {
    uint32_t d1;
    uint16_t d2, d3;
    std::array<uint8_t, 8> d4;
};

// The object and stream-type GUIDs of the container, by kind.
const GuidParts kGuids[] = {
    {0, 0, 0, {}},
    {0x75B22630, 0x668E, 0x11CF, {0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C}},
    {0x75B22636, 0x668E, 0x11CF, {0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C}},
    {0x33000890, 0xE5B1, 0x11CF, {0x89, 0xF4, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xCB}},
    {0x8CABDCA1, 0xA947, 0x11CF, {0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65}},
    {0xB7DC0791, 0xA9B7, 0x11CF, {0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65}},
    {0x75B22633, 0x668E, 0x11CF, {0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C}},
    {0x5FBF03B5, 0xA92E, 0x11CF, {0x8E, 0xE3, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65}},
    {0xF487CD01, 0xA951, 0x11CF, {0x8E, 0xE6, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65}},
    {0x86D15240, 0x311D, 0x11D0, {0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6}},
    {0x7BF875CE, 0x468D, 0x11D1, {0x8D, 0x82, 0x00, 0x60, 0x97, 0xC9, 0xA2, 0xB2}},
    {0x1806D474, 0xCADF, 0x4509, {0xA4, 0xBA, 0x9A, 0xAB, 0xCB, 0x96, 0xAA, 0xE8}},
    {0xD2D0A440, 0xE307, 0x11D2, {0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50}},
    {0xC5F8CBEA, 0x5BAF, 0x4877, {0x84, 0x67, 0xAA, 0x8C, 0x44, 0xFA, 0x4C, 0xCA}},
    {0x7C4346A9, 0xEFE0, 0x4BFC, {0xB2, 0x29, 0x39, 0x3E, 0xDE, 0x41, 0x5C, 0x85}},
    {0x14E6A5CB, 0xC672, 0x4332, {0x83, 0x99, 0xA9, 0x69, 0x52, 0x06, 0x5B, 0x5A}},
    {0xA08649CF, 0x4775, 0x4670, {0x8A, 0x16, 0x6E, 0x35, 0x35, 0x75, 0x66, 0xCD}},
    {0xD4FED15B, 0x88D3, 0x454F, {0x81, 0xF0, 0xED, 0x5C, 0x45, 0x99, 0x9E, 0x24}},
    {0xF8699E40, 0x5B4D, 0x11CF, {0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B}},
    {0xBC19EFC0, 0x5B4D, 0x11CF, {0xA8, 0xFD, 0x00, 0x80, 0x5F, 0x5C, 0x44, 0x2B}},
    {0x59DACFC0, 0x59E6, 0x11D0, {0xA3, 0xAC, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6}},
    {0x3AFB65E2, 0x47EF, 0x40F2, {0xAC, 0x2C, 0x70, 0xA9, 0x0D, 0x71, 0xD3, 0x43}},
    {0x31178C9D, 0x03E1, 0x4528, {0xB5, 0x82, 0x3D, 0xF9, 0xDB, 0x22, 0xF5, 0x03}},
};

}  // namespace

void PutU8(Bytes& b, uint8_t v) {
    b.push_back(v);
}
void PutU16(Bytes& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
// Shifting instead of copying memory keeps the output the same on any host: 0x01020304 is appended
// as 04 03 02 01.
void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
void PutU64(Bytes& b, uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
// The two vectors must be different objects, since inserting a vector's own range into itself is
// not allowed.
void PutBytes(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}
void PutGuid(Bytes& b, int kind) {
    PutBytes(b, GuidBytes(kind));
}
// Overwrites four bytes in place, so later offsets stay put. The range must already exist: at()
// throws std::out_of_range past the end.
void PatchU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = (v >> (8 * i)) & 0xFF;
}
void PatchU64(Bytes& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) b.at(at + i) = (v >> (8 * i)) & 0xFF;
}

// kind indexes the table directly and must be within 0 to 22; entry 0 is all zeros and serves as a
// filler GUID.
Bytes GuidBytes(int kind) {
    const GuidParts& g = kGuids[kind];
    Bytes b;
    PutU32(b, g.d1);
    PutU16(b, g.d2);
    PutU16(b, g.d3);
    b.insert(b.end(), g.d4.begin(), g.d4.end());
    return b;
}

// The size counts the 16 GUID bytes and its own 8 bytes as well, so a 10-byte payload gives 34. An
// override changes the number written, not the payload.
Bytes Object(const Bytes& guid, const Bytes& payload, std::optional<uint64_t> size) {
    Bytes b = guid;
    PutU64(b, size.value_or(24 + payload.size()));
    PutBytes(b, payload);
    return b;
}

Bytes Object(int kind, const Bytes& payload, std::optional<uint64_t> size) {
    return Object(GuidBytes(kind), payload, size);
}

// total_size includes the 24 bytes of GUID and size, so it must be at least 24 or the unsigned
// subtraction wraps.
Bytes PaddingObject(size_t total_size) {
    return Object(11, Bytes(total_size - 24, 0));
}

// The packet count comes from the caller because it is known only when the recording is put
// together; f.packets overrides it.
Bytes FilePropertiesObject(const FileProps& f, uint64_t packets) {
    Bytes p(16, f.file_id);
    PutU64(p, f.file_size);
    PutU64(p, f.creation_date);
    PutU64(p, f.packets.value_or(packets));
    PutU64(p, f.play_duration);
    PutU64(p, f.send_duration);
    PutU64(p, f.preroll);
    PutU32(p, f.flags);
    PutU32(p, f.min_packet);
    PutU32(p, f.max_packet);
    PutU32(p, f.max_bitrate);
    return Object(4, p);
}

Bytes VideoTypeSpecific(const VideoFormat& v) {
    Bytes t;
    PutU32(t, v.width);
    PutU32(t, v.height);
    PutU8(t, v.reserved_flags);
    // The length of the format block that follows: 40 fixed bytes plus the codec bytes, so 5 codec
    // bytes give 45. It ignores bmi_size, which lets a test make the two lengths disagree.
    PutU16(t, static_cast<uint16_t>(40 + v.codec.size()));
    PutU32(t, v.bmi_size.value_or(static_cast<uint32_t>(40 + v.codec.size())));
    PutU32(t, v.bmi_width);
    PutU32(t, v.bmi_height);
    PutU16(t, 1);   // planes
    PutU16(t, 24);  // bit count
    PutU32(t, v.compression);
    // Image size at three bytes per pixel, from the outer width and height rather than the bmi
    // ones: 320 x 240 gives 230400.
    PutU32(t, v.width * v.height * 3);
    PutU32(t, 0);
    PutU32(t, 0);
    PutU32(t, 0);
    PutU32(t, 0);
    PutBytes(t, v.codec);
    return t;
}

Bytes AudioTypeSpecific(const AudioFormat& a) {
    Bytes t;
    PutU16(t, a.format_tag);
    PutU16(t, a.channels);
    PutU32(t, a.rate);
    PutU32(t, a.bytes_per_second);
    PutU16(t, a.block_align);
    PutU16(t, a.bits);
    PutU16(t, a.extra_size);
    // Writes 1, 2, 3 and so on, so a shifted or shortened copy shows. The count is separate from
    // extra_size above, which can therefore announce more or less than is there.
    for (size_t i = 0; i < a.extra_present; ++i) PutU8(t, static_cast<uint8_t>(i + 1));
    return t;
}

// The fixed fields take 54 bytes, so the type-specific data begins 78 bytes into the object, after
// the 24-byte prefix.
Bytes StreamPropertiesObject(const StreamProps& s) {
    Bytes p;
    PutGuid(p, s.type_kind);
    Bytes no_error_correction(16, 0x20);
    PutBytes(p, no_error_correction);
    PutU64(p, 0);  // time offset
    PutU32(p, s.type_specific_length.value_or(static_cast<uint32_t>(s.type_specific.size())));
    PutU32(p, 0);  // error correction data length
    PutU16(p, s.number);
    PutU32(p, 0);  // reserved
    PutBytes(p, s.type_specific);
    return Object(5, p, s.size);
}

Bytes VideoStream(uint16_t number, const VideoFormat& v) {
    return StreamPropertiesObject(
        {.number = number, .type_kind = 19, .type_specific = VideoTypeSpecific(v)});
}

Bytes AudioStream(uint16_t number, const AudioFormat& a) {
    return StreamPropertiesObject(
        {.number = number, .type_kind = 18, .type_specific = AudioTypeSpecific(a)});
}

Bytes ExtendedStreamPropertiesObject(const ExtStreamProps& e) {
    Bytes p;
    PutU64(p, 0);       // start time
    PutU64(p, 0);       // end time
    PutU32(p, 100000);  // data bitrate
    PutU32(p, 1000);    // buffer size
    PutU32(p, 0);       // initial fullness
    PutU32(p, 0);       // alternates...
    PutU32(p, 0);
    PutU32(p, 0);
    PutU32(p, 40000);  // maximum object size
    PutU32(p, 2);      // flags
    PutU16(p, e.number);
    PutU16(p, 0);       // language index
    PutU64(p, 333333);  // average time per frame
    // Both counts come before both lists. Overriding one makes a parser look for more or fewer
    // entries than the bytes that follow hold.
    PutU16(p, e.name_count.value_or(static_cast<uint16_t>(e.names.size())));
    PutU16(p, e.ext_system_count.value_or(static_cast<uint16_t>(e.ext_systems.size())));
    for (const Bytes& n : e.names) PutBytes(p, n);
    for (const Bytes& s : e.ext_systems) PutBytes(p, s);
    PutBytes(p, e.tail);
    return Object(15, p, e.size);
}

Bytes HeaderExtensionObject(const std::vector<Bytes>& subs, std::optional<uint32_t> data_size,
                            std::optional<uint64_t> size) {
    Bytes inner;
    for (const Bytes& s : subs) PutBytes(inner, s);
    Bytes p;
    PutGuid(p, 0);  // reserved GUID (any 16 bytes)
    PutU16(p, 6);
    PutU32(p, data_size.value_or(static_cast<uint32_t>(inner.size())));
    PutBytes(p, inner);
    return Object(7, p, size);
}

// With the default 8 replicated bytes the header is 15 bytes long, or 17 when multiple adds the
// u16 data length.
Bytes PayloadHeader(const Payload& p, bool multiple) {
    Bytes h;
    PutU8(h, static_cast<uint8_t>(p.stream | (p.key ? 0x80 : 0)));
    PutU8(h, p.object_number);
    PutU32(h, p.offset);
    PutU8(h, p.replicated_length);
    // Explicit replicated bytes go out unchanged even if their number differs from the length byte
    // just written. When they are empty and the length is not 8, nothing is added here.
    if (!p.replicated.empty()) {
        PutBytes(h, p.replicated);
    } else if (p.replicated_length == 8) {
        PutU32(h, p.object_size.value_or(static_cast<uint32_t>(p.data.size())));
        PutU32(h, p.pts);
    }
    if (multiple) PutU16(h, p.length.value_or(static_cast<uint16_t>(p.data.size())));
    return h;
}

namespace {

// Adds the 10 bytes in front of the body and fills up with zeros to exactly o.size.
Bytes FinishPacket(Bytes body, uint8_t length_type_flags, const PacketOpts& o) {
    Bytes b;
    PutU8(b, length_type_flags);
    PutU8(b, 0x5D);
    size_t header = 2 + 2 + 4 + 2;
    // With the default size of 32768, a body of 1000 bytes uses 1010 and leaves a padding of
    // 31758. The check must come before that subtraction, which would wrap for an oversized body.
    size_t used = header + body.size();
    if (used > o.size) throw std::length_error("packet overflow");
    PutU16(b, o.padding.value_or(static_cast<uint16_t>(o.size - used)));
    PutU32(b, o.send_time);
    PutU16(b, o.duration);
    PutBytes(b, body);
    b.resize(o.size, 0);
    return b;
}

}  // namespace

Bytes MultiPayloadPacket(const std::vector<Payload>& payloads, const PacketOpts& o) {
    Bytes body;
    // The payload count shares this byte with the 0x80 bit, so two payloads give 0x82.
    PutU8(body, o.payload_flags.value_or(static_cast<uint8_t>(0x80 | payloads.size())));
    for (const Payload& p : payloads) {
        PutBytes(body, PayloadHeader(p, true));
        PutBytes(body, p.data);
    }
    // Bit 0 set marks the multiple-payload form, and SinglePayloadPacket leaves it clear.
    // ReadObjects in the fixture test picks its payload header length by the same bit.
    return FinishPacket(body, 0x11, o);
}

Bytes SinglePayloadPacket(const Payload& payload, const PacketOpts& o) {
    Bytes body = PayloadHeader(payload, false);
    PutBytes(body, payload.data);
    return FinishPacket(body, 0x10, o);
}

// The push order must match the enum kFileProps, kExtension, kVideo, kAudio, because tests replace
// objects by those indexes.
RecordingBuilder::RecordingBuilder() {
    objects.push_back({});  // file properties, made at Build() from `file`
    objects.push_back(HeaderExtensionObject({}));
    objects.push_back(VideoStream(2));
    objects.push_back(AudioStream(1));
}

namespace {

constexpr size_t kChannelByteAt = 649;
// Placed right after the 30 header bytes, the object spans file offsets 30 to 669 and its payload
// starts at 54.
constexpr size_t kFrontPadding = 640;  // covers byte 649 when it leads the objects

}  // namespace

Bytes RecordingBuilder::Objects(uint32_t* count) const {
    Bytes objs;
    *count = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        // An empty first slot is filled now, with the current packet count. A test that stores its
        // own bytes there takes over the whole object.
        if (i == kFileProps && objects[i].empty()) {
            PutBytes(objs, FilePropertiesObject(file, packets.size()));
        } else {
            PutBytes(objs, objects[i]);
        }
        ++*count;
    }
    // The recorder keeps its own bytes (byte 649 among them) in an object the
    // reader skips: after the others when they end early enough, else first.
    if (30 + objs.size() + 24 <= kChannelByteAt) {
        // The default objects take 407 bytes, so they end at 437 and a padding of 263 brings the
        // header to 700. A pad_header_to with no room for the 24-byte prefix leaves the padding
        // out.
        if (30 + objs.size() + 24 <= pad_header_to) {
            PutBytes(objs,
                     PaddingObject(std::max(pad_header_to, kChannelByteAt + 1) - 30 - objs.size()));
            ++*count;
        }
    } else {
        // Byte 649 can no longer fall in a payload at the end, so the padding leads and the other
        // objects move back by 640 bytes.
        Bytes front = PaddingObject(kFrontPadding);
        objs.insert(objs.begin(), front.begin(), front.end());
        ++*count;
    }
    PutBytes(objs, trailing);
    return objs;
}

// Gives the real size, with padding and trailing bytes, even when header_size overrides the stored
// one.
size_t RecordingBuilder::HeaderSize() const {
    uint32_t count;
    return 30 + Objects(&count).size();
}

Bytes RecordingBuilder::Build() const {
    uint32_t count;
    Bytes objs = Objects(&count);

    Bytes out;
    PutGuid(out, 1);
    // The 30 bytes are GUID 16, size 8, count 4 and two single bytes. The stored count includes
    // the padding object but not the trailing bytes.
    PutU64(out, header_size.value_or(30 + objs.size()));
    PutU32(out, object_count.value_or(count));
    PutU8(out, 1);
    PutU8(out, 2);
    PutBytes(out, objs);

    uint32_t packet_size = 0;
    // The last packet's size stands for all of them, so the default data size is right when the
    // packets are equally long; without packets it is 50.
    for (const Bytes& p : packets) packet_size = static_cast<uint32_t>(p.size());
    PutGuid(out, 2);
    PutU64(out, data_size.value_or(50 + uint64_t{packet_size} * packets.size()));
    Bytes id(16, data_file_id.value_or(file.file_id));
    PutBytes(out, id);
    PutU64(out, data_total_packets.value_or(packets.size()));
    PutU16(out, 0x0101);
    for (const Bytes& p : packets) PutBytes(out, p);

    // Set after everything is joined, since 649 is an offset in the whole file, and before
    // truncation, which may cut it off again.
    if (out.size() > kChannelByteAt) out[kChannelByteAt] = channel_byte;
    if (truncate_to && *truncate_to < out.size()) out.resize(*truncate_to);
    return out;
}

// The directory must exist; an existing file of that name is overwritten.
std::string RecordingBuilder::Write(const std::string& dir, const std::string& name) const {
    std::string path = dir + "/" + name;
    Bytes bytes = Build();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

}  // namespace kvx_test
