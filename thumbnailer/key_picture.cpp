#include "thumbnailer/key_picture.h"

#include <cstddef>
#include <cstring>

#include "splitter/write/vol_header.h"
#include "thumbnailer/packet_source.h"

namespace korvo::thumbnailer {

namespace {

constexpr size_t kVol = sizeof kvx_write_detail::kVolTemplate;
constexpr uint32_t kMultiHeader = 17;
constexpr uint32_t kSingleHeader = 15;
// How far past the time asked for a key picture is looked for: the
// recorder's key pictures come every second or two, and a channel without
// any must not make the thumbnailer read the rest of a large recording.
constexpr uint32_t kSearchMs = 20000;
// A picture claiming more than this is taken as a broken size field.
constexpr uint32_t kMaxPicture = 16u << 20;

// The object being collected, and the fragment state the splitter's reader
// takes for a packet that opens with the rest of an object.
struct Collector {
    bool collecting = false;
    uint8_t stream = 0;
    uint32_t object_number = 0;
    uint32_t size = 0;
    kvx_fragment_state fragment = {};
    bool continues = false;  // the last packet read left an object unfinished
};

void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// After a packet: the state of the object its last payload leaves
// unfinished, for reading the next packet as the splitter does.
void NoteUnfinished(const kvx_packet& packet, Collector* c) {
    c->continues = false;
    if (packet.payload_count == 0) return;
    const kvx_payload& last = packet.payloads[packet.payload_count - 1];
    const uint64_t done = uint64_t{last.media_object_offset} + last.data_length;
    const uint8_t* end = packet.data + packet.data_size;
    if (done >= last.media_object_size || last.header == nullptr || last.header < packet.data ||
        end - last.header < static_cast<std::ptrdiff_t>(kSingleHeader))
        return;
    const bool multiple = (packet.length_type_flags & 1) != 0;
    c->fragment.bytes[0] = static_cast<uint8_t>(multiple ? kMultiHeader : kSingleHeader);
    std::memcpy(c->fragment.bytes + 1, last.header, kSingleHeader);
    PutU32(c->fragment.bytes + 16, static_cast<uint32_t>(done));
    c->continues = true;
}

// The VO/VOL header the splitter writes: its template with the size of
// the recording's first video stream.
void PutVolHeader(const kvx_file& file, std::vector<uint8_t>* out) {
    uint8_t vol[kVol];
    std::memcpy(vol, kvx_write_detail::kVolTemplate, sizeof vol);
    for (const kvx_stream& slot : file.streams) {
        if (const kvx_bitmapinfo* video = kvx_stream_bitmapinfo(&slot)) {
            kvx_write_detail::PatchVolSize(vol, video->width, video->height);
            break;
        }
    }
    out->assign(vol, vol + sizeof vol);
}

// Whether `p` is the next piece of the picture being collected; a piece
// that went missing ends the collection (the next key picture is taken).
bool Continues(const kvx_payload& p, Collector* c, const KeyPicture& out) {
    if (!c->collecting || p.stream_number != c->stream) return false;
    if (p.media_object_number == c->object_number &&
        p.media_object_offset == out.bytes.size() - kVol)
        return true;
    c->collecting = false;
    return false;
}

bool Starts(const kvx_payload& p, uint8_t stream, uint32_t at_ms) {
    return p.stream_number == stream && p.key_frame && p.media_object_offset == 0 &&
           p.presentation_time >= at_ms && p.media_object_size <= kMaxPicture;
}

// Takes one payload; true once the picture is whole.
bool Take(const kvx_payload& p, uint8_t stream, uint32_t at_ms, Collector* c, KeyPicture* out) {
    if (p.payload == nullptr && p.data_length != 0) return false;
    if (!Continues(p, c, *out)) {
        if (c->collecting || !Starts(p, stream, at_ms)) return false;
        c->collecting = true;
        c->stream = p.stream_number;
        c->object_number = p.media_object_number;
        c->size = p.media_object_size;
        out->presentation_ms = p.presentation_time;
        out->bytes.resize(kVol);
    }
    const uint32_t room = c->size - static_cast<uint32_t>(out->bytes.size() - kVol);
    const uint32_t n = p.data_length < room ? p.data_length : room;
    out->bytes.insert(out->bytes.end(), p.payload, p.payload + n);
    return out->bytes.size() - kVol == c->size;
}

// A picture that opens with the header already needs no second one.
void DropHeaderWhenPresent(KeyPicture* out) {
    const size_t h = kVol;
    if (out->bytes.size() >= 2 * h && std::memcmp(out->bytes.data(), out->bytes.data() + h, h) == 0)
        out->bytes.erase(out->bytes.begin(), out->bytes.begin() + h);
}

}  // namespace

int FindKeyPicture(PacketSource& source, uint64_t from, uint8_t stream, uint32_t at_ms,
                   KeyPicture* picture) {
    Collector c;
    PutVolHeader(source.file(), &picture->bytes);
    for (uint64_t i = from; i < source.count(); ++i) {
        int rc = source.Read(i, c.continues ? &c.fragment : nullptr);
        if (rc < 0) return rc;
        const kvx_packet& packet = source.packet();
        if (!c.collecting && packet.send_time > uint64_t{at_ms} + kSearchMs) break;
        for (uint32_t k = 0; k < packet.payload_count; ++k) {
            if (Take(packet.payloads[k], stream, at_ms, &c, picture)) {
                DropHeaderWhenPresent(picture);
                return KVX_SUCCESS;
            }
        }
        NoteUnfinished(packet, &c);
    }
    return KVX_ERROR_EOF;
}

}  // namespace korvo::thumbnailer
