// Single packets, with every decoding choice open to the input: the first
// byte says whether a continuation is pending, the next 20 are the fragment
// state, the next 4 the preroll; the rest is the packet (padded to 32768).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "splitter/read/kvx.h"

namespace {

constexpr uint32_t kPacketSize = 32768;
constexpr size_t kPrefix = 1 + 20 + 4;

struct Memory {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    static int Read(void* opaque, void* buffer, int size) {
        auto* m = static_cast<Memory*>(opaque);
        size_t n = std::min(static_cast<size_t>(size), m->bytes.size() - m->pos);
        std::memcpy(buffer, m->bytes.data() + m->pos, n);
        m->pos += n;
        return static_cast<int>(n);
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvx_fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kPrefix) return 0;
    bool continuing = data[0] & 1;
    kvx_fragment_state fragment;
    std::memcpy(fragment.bytes, data + 1, sizeof fragment.bytes);
    uint32_t preroll = kvx_get_u32(data + 21);

    Memory memory;
    memory.bytes.assign(data + kPrefix, data + std::min(size, kPrefix + kPacketSize));
    memory.bytes.resize(kPacketSize, 0);
    auto* file = static_cast<kvx_file*>(std::calloc(1, sizeof(kvx_file)));
    file->iostream = kvx_iostream{Memory::Read, nullptr, nullptr, &memory};
    file->packet_size = kPacketSize;
    file->data_packets_count = 1;
    file->preroll = preroll;
    kvx_packet* packet = kvx_packet_create(file);
    if (packet != nullptr && kvx_get_packet(file, packet, continuing, &fragment) > 0) {
        volatile uint64_t sink = kvx_fuzz::TouchPayloads(packet);
        (void)sink;
    }
    kvx_packet_destroy(packet);
    kvx_close(file);
    return 0;
}
