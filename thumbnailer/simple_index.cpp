/*
 * Loads the optional index behind the packets and maps play times to packet numbers.
 * ReadSimpleIndex clears the caller's index first and fills it only after its reads succeed, so
 * errors leave it empty.
 */
#include "thumbnailer/simple_index.h"

#include "splitter/read/byte_span.h"
#include "thumbnailer/packet_source.h"

namespace korvo::thumbnailer {

namespace {

constexpr int kIndexHeaderSize = 56;
constexpr uint64_t kEntrySize = 6;
// An hour of one-second entries is 3600; a cap keeps a lying count from
// asking for gigabytes.
constexpr uint32_t kMaxEntries = 1u << 22;

}  // namespace

uint32_t SimpleIndex::PacketAt(uint32_t ms) const {
    if (empty()) return 0;
    // A millisecond is 10000 units of 100 ns: with an interval of 10000000, 2500 ms gives entry 2.
    // The empty() check above rules out a zero divisor.
    const uint64_t k = uint64_t{ms} * 10000 / interval_100ns;
    return packets[k < packets.size() ? k : packets.size() - 1];
}

int ReadSimpleIndex(PacketSource& source, SimpleIndex* index) {
    *index = SimpleIndex{};
    const uint64_t at = source.packets_end();
    if (source.file_size() < at + kIndexHeaderSize) return KVX_SUCCESS;  // no index
    uint8_t head[kIndexHeaderSize];
    int rc = source.ReadAt(at, head, kIndexHeaderSize);
    if (rc < 0) return rc;
    const kvx_detail::ByteSpan h(head, kIndexHeaderSize);
    if (kvx_guid_kind(h.guid(0)) != KVX_GUID_SIMPLE_INDEX) return KVX_SUCCESS;
    const uint64_t size = h.u64(16);
    const uint32_t entries = h.u32(52);
    // Ten entries need 56 + 60 = 116 bytes, both in the object's declared size and in the file.
    // The cap also keeps the byte count within int for the read below.
    if (entries > kMaxEntries || size < kIndexHeaderSize + entries * kEntrySize ||
        source.file_size() - at < kIndexHeaderSize + entries * kEntrySize)
        return KVX_ERROR_INVALID_OBJECT_SIZE;
    std::vector<uint8_t> bytes(entries * kEntrySize);
    if (entries != 0) {
        rc = source.ReadAt(at + kIndexHeaderSize, bytes.data(), static_cast<int>(bytes.size()));
        if (rc < 0) return rc;
    }
    const kvx_detail::ByteSpan e(bytes.data(), bytes.size());
    index->interval_100ns = h.u64(40);
    index->packets.reserve(entries);
    for (uint32_t k = 0; k < entries; ++k) index->packets.push_back(e.u32(k * kEntrySize));
    return KVX_SUCCESS;
}

}  // namespace korvo::thumbnailer
