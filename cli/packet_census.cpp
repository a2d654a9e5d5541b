/*
 * Walks the packets of an open recording and adds up payload bytes, completed media objects and
 * key frames per stream. A collector carries the state of an object split over several payloads
 * from one packet to the next, and that state goes back to the reader with each request for a
 * packet.
 */
#include "cli/packet_census.h"

#include <cstring>

namespace kvxsplit {
namespace {

// Tracks a media object spread over several packets, so the reader can be
// told when a packet starts with its continuation, as the splitter does.
struct Collector {
    bool collecting = false;
    uint32_t size = 0;
    uint32_t collected = 0;
    kvx_fragment_state fragment{};

    void Start(const kvx_packet& packet, const kvx_payload& p) {
        fragment = {};
        // Byte 0 depends on the packet's lowest length flag, bytes 1 to 15 hold the payload
        // header, and Add keeps bytes 16 to 19 up to date.
        fragment.bytes[0] = (packet.length_type_flags & 1) ? 17 : 15;
        std::memcpy(fragment.bytes + 1, p.header, 15);
        size = p.media_object_size;
        collected = 0;
        collecting = true;
    }

    // Adds a fragment; true when the object is complete.
    bool Add(uint32_t length) {
        collected += length;
        // The running total is stored lowest byte first: 3000 (0x0BB8) becomes B8 0B 00 00.
        for (int i = 0; i < 4; ++i)
            fragment.bytes[16 + i] = static_cast<uint8_t>(collected >> (8 * i));
        if (collected < size) return false;
        collecting = false;
        return true;
    }
};

void Count(StreamCensus* s, const kvx_payload& p, bool whole_object) {
    s->bytes += p.data_length;
    // Bytes count for every fragment, but the object and its key frame flag count once, on the
    // fragment that completes it.
    if (!whole_object) return;
    ++s->objects;
    if (p.key_frame) ++s->key_frames;
}

}  // namespace

int TakePacketCensus(kvx_file* file, PacketCensus* census) {
    kvx_packet* packet = kvx_packet_create(file);
    if (packet == nullptr) return KVX_ERROR_OUTOFMEM;
    Collector collector;
    int rc;
    // A positive result is a packet, zero ends the walk and a negative code is a refusal; both
    // endings reach the destroy below.
    while ((rc = kvx_get_packet(file, packet, collector.collecting, &collector.fragment)) > 0) {
        ++census->packets;
        for (uint16_t i = 0; i < packet->payload_count; ++i) {
            const kvx_payload& p = packet->payloads[i];
            StreamCensus* s = &census->streams[p.stream_number & 0x7F];
            if (!collector.collecting && p.media_object_size <= p.data_length) {
                Count(s, p, true);
                continue;
            }
            // Start leaves collected at 0 because Add on the next line counts the first fragment
            // too.
            if (!collector.collecting) collector.Start(*packet, p);
            Count(s, p, collector.Add(p.data_length));
        }
    }
    kvx_packet_destroy(packet);
    return rc < 0 ? rc : KVX_SUCCESS;
}

}  // namespace kvxsplit
