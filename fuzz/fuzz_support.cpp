/*
 * Gives the fuzz targets a quiet process, an input file held in memory and a reader for whole
 * recordings. ReadAllPackets decodes packet after packet, sums the bytes through TouchPayloads,
 * and keeps the fragment state that tells kvx_get_packet whether an object is still open from the
 * packet before.
 */
#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/message_box.h"
#include "splitter/read/kvx.h"

namespace kvx_fuzz {

void Quiet() {
    korvo::platform::SetMessageHandler(
        [](const std::string&, const std::string&, korvo::platform::MessageButtons) {
            // Answers at once, so no box waits for a user during a run.
            return korvo::platform::MessageAnswer::Ok;
        });
    std::freopen("/dev/null", "w", stdout);
}

MemoryPath::MemoryPath()
    : fd_(memfd_create("kvx_fuzz", 0)), path_("/proc/self/fd/" + std::to_string(fd_)) {}

void MemoryPath::Replace(const uint8_t* data, size_t size) {
    // Emptying first drops the tail of a longer earlier input.
    if (ftruncate(fd_, 0) != 0) return;
    size_t done = 0;
    while (done < size) {
        // pwrite may take fewer bytes than asked, so the loop goes on from done.
        ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

uint64_t TouchPayloads(const kvx_packet* packet) {
    uint64_t sum = 0;
    for (uint16_t i = 0; i < packet->payload_count; ++i) {
        const kvx_payload& p = packet->payloads[i];
        for (uint32_t k = 0; k < p.data_length; ++k) sum += p.payload[k];
        if (p.replicated_data != nullptr)
            for (uint32_t k = 0; k < p.replicated_length; ++k) sum += p.replicated_data[k];
    }
    return sum;
}

uint64_t ReadAllPackets(kvx_file* file) {
    kvx_packet* packet = kvx_packet_create(file);
    if (packet == nullptr) return 0;
    kvx_fragment_state fragment{};
    bool collecting = false;
    uint64_t sum = 0;
    while (kvx_get_packet(file, packet, collecting, &fragment) > 0) {
        sum += TouchPayloads(packet);
        for (uint16_t i = 0; i < packet->payload_count; ++i) {
            const kvx_payload& p = packet->payloads[i];
            uint64_t collected = collecting ? kvx_get_u32(fragment.bytes + 16) : 0;
            if (!collecting && p.media_object_size > p.data_length) {
                // The first fragment of an object: remember its header.
                fragment.bytes[0] = (packet->length_type_flags & 1) ? 17 : 15;
                std::memcpy(fragment.bytes + 1, p.header, 15);
                collecting = true;
            }
            if (collecting) {
                collected += p.data_length;
                uint32_t c = static_cast<uint32_t>(collected);
                std::memcpy(fragment.bytes + 16, &c, 4);
                // Bytes 8 to 11 of the state hold the object's size, bytes 16 to 19 what has been
                // collected so far. A 40000-byte object that starts with 32740 bytes stays open;
                // the next 7260 complete it and the state is cleared.
                if (collected >= kvx_get_u32(fragment.bytes + 8)) {
                    collecting = false;
                    fragment = {};
                }
            }
        }
    }
    kvx_packet_destroy(packet);
    return sum;
}

}  // namespace kvx_fuzz
