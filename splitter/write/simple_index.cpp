// The Simple Index Object appended to a video channel file: one entry per
// second of play, naming the packet that covers that second.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "splitter/write/byte_put.h"
#include "splitter/write/file_write.h"
#include "splitter/write/kvx_writers.h"

using namespace kvx_write_detail;

namespace {

constexpr uint64_t kUnitsPerSecond = 10000000;
constexpr uint64_t kIndexFixedSize = 56;
constexpr uint64_t kEntrySize = 6;

// 33000890-E5B1-11CF-89F4-00A0C90349CB (33000891-... in the AV-sync mode) and
// the File ID E6A9E968-EC23-4DCC-859F-071CADD88DF1, in file order.
constexpr uint8_t kIndexGuid[16] = {0x90, 0x08, 0x00, 0x33, 0xB1, 0xE5, 0xCF, 0x11,
                                    0x89, 0xF4, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xCB};
constexpr uint8_t kFileIdGuid[16] = {0x68, 0xE9, 0xA9, 0xE6, 0x23, 0xEC, 0xCC, 0x4D,
                                     0x85, 0x9F, 0x07, 0x1C, 0xAD, 0xD8, 0x8D, 0xF1};

// Whole seconds as the 16-bit field holds them; out-of-range times wrap the
// same way without undefined conversions.
uint16_t WholeSeconds(double seconds) {
    double f = std::floor(seconds);
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(f >= 0.0)) return 0;
    // The literal rounds to 2^64 as a double; from there on the cast to uint64_t would be
    // undefined.
    if (f >= 18446744073709551615.0) return 0xFFFF;
    return static_cast<uint16_t>(static_cast<uint64_t>(f));
}

void MarkEntry(kvx_index_entry* entries, uint32_t i, uint32_t packet) {
    entries[i].packet_number = packet;
    entries[i].packet_count = 1;
}

}  // namespace

void kvx_put_guid(uint8_t* buffer, int which, bool av_sync) {
    if (which == 1) {
        std::memcpy(buffer, kIndexGuid, 16);
        // The two index GUIDs differ only in the lowest byte of their first field, which file
        // order stores first.
        if (av_sync) buffer[0] = 0x91;
    } else {
        std::memcpy(buffer, kFileIdGuid, 16);
    }
}

// Packet 0 fills the opening seconds, then one forward pass matches later seconds to packets. The
// GUID fields stay zero here, since kvx_serialize_index gets them from kvx_put_guid.
kvx_index* kvx_build_index(const kvx_file* file, const double* durations, const double* send_times,
                           uint64_t time_count) {
    if (file == nullptr) return nullptr;
    auto* index = static_cast<kvx_index*>(std::calloc(1, sizeof(kvx_index)));
    if (index == nullptr) return nullptr;
    // Rounds up: 25000001 units give 3 seconds, so a partial last second gets its own entry.
    const uint64_t seconds =
        file->play_duration / kUnitsPerSecond + (file->play_duration % kUnitsPerSecond != 0);
    const uint32_t n = static_cast<uint16_t>(seconds);
    // At least one element is requested, so null means failure even when there are no entries.
    index->entries = static_cast<kvx_index_entry*>(std::calloc(n ? n : 1, sizeof(kvx_index_entry)));
    if (index->entries == nullptr) {
        std::free(index);
        return nullptr;
    }
    index->entries_count = n;
    index->object_size = n * kEntrySize + kIndexFixedSize;
    index->time_interval = 1;
    index->max_packet_count = 2;

    uint64_t m = file->data_packets_count < time_count ? file->data_packets_count : time_count;
    if (durations == nullptr || send_times == nullptr) m = 0;
    // Without entries or packet times the zeroed index is still valid and can be serialised.
    if (n == 0 || m == 0) return index;

    // The preroll is in milliseconds, the tables in seconds.
    const double t = static_cast<double>(file->preroll) / 1000.0;
    const double* s = send_times;
    const double* d = durations;
    kvx_index_entry* entries = index->entries;
    const uint32_t u = WholeSeconds(s[0] + t + d[0]);
    // With a preroll of 3 s and a first packet at 0 lasting 0.5 s, u is 3 and entries 0 to 3 name
    // packet 0. The second test matters when that packet reaches past the last entry.
    for (uint32_t i = 0; i <= u && i < n; ++i) MarkEntry(entries, i, 0);

    uint64_t k = 0;
    // Advances only on a match, so it falls behind l after a second that no packet covers. It
    // reaches n only if u already did.
    uint64_t e = u;
    for (uint64_t l = u + 1; l < n; ++l) {
        const double when = static_cast<double>(l);
        for (uint64_t j = k; j < m; ++j) {
            // The start is exclusive and the end inclusive: a packet from 3.5 to 4.0 covers second
            // 4, one from 4.0 to 4.5 does not. A second without a match keeps its zeroed entry.
            if (t + s[j] < when && when <= t + s[j] + d[j]) {
                MarkEntry(entries, static_cast<uint32_t>(l), static_cast<uint32_t>(j));
                // The next search starts at this same packet, as a long one may cover several
                // seconds. Earlier packets are not looked at again, which relies on times that do
                // not run backwards.
                k = j;
                ++e;
                break;
            }
        }
    }
    // One more entry, at the count of entries placed so far, for the first
    // packet from there that ends before the index does.
    if (e < n) {
        for (uint64_t j = k; j < m; ++j) {
            if (t + s[j] + d[j] < static_cast<double>(n)) {
                MarkEntry(entries, static_cast<uint32_t>(e), static_cast<uint32_t>(j));
                break;
            }
        }
    }
    return index;
}

void kvx_index_free(kvx_index* index) {
    if (index == nullptr) return;
    std::free(index->entries);
    std::free(index);
}

uint8_t* kvx_serialize_index(const kvx_index* index, bool av_sync, size_t* size) {
    if (index == nullptr || size == nullptr) return nullptr;
    // Must equal object_size as kvx_build_index computes it; 3 entries give 74 bytes in both.
    const size_t total = kIndexFixedSize + size_t{index->entries_count} * kEntrySize;
    auto* out = static_cast<uint8_t*>(std::malloc(total));
    if (out == nullptr) return nullptr;
    kvx_put_guid(out, 1, av_sync);
    PutU64(out + 16, index->object_size);
    kvx_put_guid(out + 24, 0, av_sync);
    PutU64(out + 40, index->time_interval * kUnitsPerSecond);
    PutU32(out + 48, index->max_packet_count);
    PutU32(out + 52, index->entries_count);
    uint8_t* p = out + kIndexFixedSize;
    // Entries are written field by field because the file packs them into 6 bytes, while the
    // struct in memory may be padded.
    for (uint32_t i = 0; i < index->entries_count; ++i, p += kEntrySize) {
        PutU32(p, index->entries[i].packet_number);
        PutU16(p + 4, index->entries[i].packet_count);
    }
    *size = total;
    return out;
}

void kvx_write_index(int slot, kvx_file* file, const uint8_t* bytes, size_t size, bool av_sync) {
    if (slot == 0 || file == nullptr || bytes == nullptr) return;
    uint64_t position = file->data_position + file->file_size;
    // A cut slot's header is shorter by the sound's Stream Properties Object, so the end of its
    // data lies that much earlier.
    if (kvx_slot_is_cut(slot, av_sync)) position -= g_audio_object_size;
    WriteAt(file, position, bytes, size);
}
