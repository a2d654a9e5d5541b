// Builds small recordings byte by byte for the reader's tests: a header laid
// out the way the recorder writes it, the Data Object header and packets.
// Every field can be bent to reach one error path at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvx_test {

using Bytes = std::vector<uint8_t>;

// Little-endian appenders.
void PutU8(Bytes& b, uint8_t v);
void PutU16(Bytes& b, uint16_t v);
void PutU32(Bytes& b, uint32_t v);
void PutU64(Bytes& b, uint64_t v);
void PutGuid(Bytes& b, int kind);  // a GUID of the object / stream type table
void PutBytes(Bytes& b, const Bytes& more);
void PatchU32(Bytes& b, size_t at, uint32_t v);
void PatchU64(Bytes& b, size_t at, uint64_t v);

// The 16 stored bytes of a GUID of the table, by kind (1..22).
Bytes GuidBytes(int kind);

// An object: GUID + u64 size (24 + payload, unless overridden) + payload.
Bytes Object(const Bytes& guid, const Bytes& payload, std::optional<uint64_t> size = {});
Bytes Object(int kind, const Bytes& payload, std::optional<uint64_t> size = {});
Bytes PaddingObject(size_t total_size);

struct FileProps {
    uint8_t file_id = 0x11;  // all 16 bytes
    uint64_t file_size = 0;
    uint64_t creation_date = 0x01D0000000000000;
    std::optional<uint64_t> packets;  // default: the packets given
    uint64_t play_duration = 40000000;
    uint64_t send_duration = 30000000;
    uint64_t preroll = 0;
    uint32_t flags = 0x00010002;
    uint32_t min_packet = 32768;
    uint32_t max_packet = 32768;
    uint32_t max_bitrate = 1000000;
};

struct VideoFormat {
    uint32_t width = 320, height = 240;
    uint32_t bmi_width = 320, bmi_height = 240;
    uint8_t reserved_flags = 2;
    std::optional<uint32_t> bmi_size;   // default: 40 + codec bytes
    uint32_t compression = 0x5334504D;  // "MP4S"
    Bytes codec;
};
Bytes VideoTypeSpecific(const VideoFormat& v);

struct AudioFormat {
    uint16_t format_tag = 2, channels = 1;
    uint32_t rate = 8000, bytes_per_second = 4096;
    uint16_t block_align = 256, bits = 4;
    uint16_t extra_size = 32;
    size_t extra_present = 32;  // bytes of extra data actually written
};
Bytes AudioTypeSpecific(const AudioFormat& a);

struct StreamProps {
    uint16_t number = 2;
    int type_kind = 19;  // 18 audio, 19 video, 20 command, 21 binary ...
    Bytes type_specific;
    std::optional<uint32_t> type_specific_length;  // default: its size
    std::optional<uint64_t> size;
};
Bytes StreamPropertiesObject(const StreamProps& s);
Bytes VideoStream(uint16_t number, const VideoFormat& v = {});
Bytes AudioStream(uint16_t number, const AudioFormat& a = {});

struct ExtStreamProps {
    uint16_t number = 2;
    std::vector<Bytes> names;        // each: language u16, length u16, chars
    std::vector<Bytes> ext_systems;  // each: GUID, u16, u32 info length, info
    std::optional<uint16_t> name_count, ext_system_count;
    Bytes tail;  // an embedded Stream Properties Object, or junk
    std::optional<uint64_t> size;
};
Bytes ExtendedStreamPropertiesObject(const ExtStreamProps& e);
Bytes HeaderExtensionObject(const std::vector<Bytes>& subs, std::optional<uint32_t> data_size = {},
                            std::optional<uint64_t> size = {});

// Packets.
struct Payload {
    uint8_t stream = 2;
    bool key = false;
    uint8_t object_number = 0;
    uint32_t offset = 0;
    std::optional<uint32_t> object_size;  // default: data size
    uint32_t pts = 0;
    uint8_t replicated_length = 8;
    Bytes replicated;                // default for 8: object size, pts
    std::optional<uint16_t> length;  // default: data size (multiple payloads only)
    Bytes data;
};

struct PacketOpts {
    uint32_t size = 32768;
    uint32_t send_time = 0;
    uint16_t duration = 40;
    std::optional<uint8_t> payload_flags;  // default 0x80 | count
    std::optional<uint16_t> padding;       // default: exact
};
Bytes MultiPayloadPacket(const std::vector<Payload>& payloads, const PacketOpts& o = {});
Bytes SinglePayloadPacket(const Payload& payload, const PacketOpts& o = {});
Bytes PayloadHeader(const Payload& p, bool multiple);

// A whole recording. Defaults make a valid one that opens.
struct RecordingBuilder {
    FileProps file;
    // Index constants into objects for the defaults.
    enum { kFileProps = 0, kExtension = 1, kVideo = 2, kAudio = 3 };
    std::vector<Bytes> objects;
    std::optional<uint32_t> object_count;  // default: objects (+ padding)
    Bytes trailing;                        // bytes after the objects inside the header
    std::optional<uint64_t> header_size;
    size_t pad_header_to = 700;  // a Padding Object fills up to here (holds byte 649)
    uint8_t channel_byte = 0;    // at file offset 649, inside a Padding Object
    std::optional<uint64_t> data_size;
    std::optional<uint8_t> data_file_id;
    std::optional<uint64_t> data_total_packets;
    std::vector<Bytes> packets;
    std::optional<size_t> truncate_to;

    RecordingBuilder();
    Bytes Build() const;
    // Builds and writes the file; returns its path (inside `dir`).
    std::string Write(const std::string& dir, const std::string& name = "rec.kvx") const;
    // Size of the header Build() makes (for checks of positions).
    size_t HeaderSize() const;

  private:
    Bytes Objects(uint32_t* count) const;
};

Bytes FilePropertiesObject(const FileProps& f, uint64_t packets);

}  // namespace kvx_test
