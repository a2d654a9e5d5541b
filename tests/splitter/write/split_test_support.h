// Helpers for the splitter's tests: splitting a file into a scratch folder
// and reading the channel files back through the recording reader.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recording_builder.h"
#include "splitter/read/kvx.h"
#include "splitter/write/kvx_split.h"
#include "test_support.h"

namespace kvx_split_test {

using kvx_test::Bytes;

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Opens, splits and releases the recording as the player does; the result
// of the first step that fails, else the split's.
inline int Split(const std::string& path, const std::string& folder, bool av_sync = false) {
    kvx_force_av_sync(av_sync ? 1 : 0);
    int rc = kvx_open_recording(path.c_str());
    if (rc != KVX_SUCCESS) return rc;
    rc = kvx_split_recording(folder.c_str(), 0);
    kvx_force_av_sync(-1);
    return rc;
}

struct ReadPayload {
    uint8_t stream;
    bool key;
    uint32_t offset, object_size, pts;
    Bytes data;
};

struct ReadPacket {
    uint32_t send_time;
    uint16_t duration;
    uint32_t padding;
    bool multiple;
    std::vector<ReadPayload> payloads;
};

// The packets of a channel file, as the reader sees them; empty when it
// does not open.
inline std::vector<ReadPacket> ReadBack(const std::string& path) {
    std::vector<ReadPacket> out;
    kvx_file* file = kvx_open_file(path.c_str(), true);
    if (file == nullptr) return out;
    if (kvx_init(file) == KVX_SUCCESS) {
        kvx_packet* packet = kvx_packet_create(file);
        while (packet != nullptr && kvx_get_packet(file, packet, false, nullptr) > 0) {
            ReadPacket rp{packet->send_time,
                          packet->duration,
                          packet->padding_length,
                          (packet->length_type_flags & 1) != 0,
                          {}};
            for (uint16_t i = 0; i < packet->payload_count; ++i) {
                const kvx_payload& p = packet->payloads[i];
                rp.payloads.push_back({p.stream_number, p.key_frame != 0, p.media_object_offset,
                                       p.media_object_size, p.presentation_time,
                                       Bytes(p.payload, p.payload + p.data_length)});
            }
            out.push_back(std::move(rp));
        }
        kvx_packet_destroy(packet);
    }
    kvx_close(file);
    return out;
}

}  // namespace kvx_split_test
