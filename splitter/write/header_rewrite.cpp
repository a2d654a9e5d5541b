// The final header of a video channel file. The recorder lays its header out
// at fixed positions, so the rewrite patches bytes by position; a header
// shorter than a position simply keeps that patch out.
#include <cstring>
#include <vector>

#include "splitter/read/kvx_container_layout.h"
#include "splitter/write/byte_put.h"
#include "splitter/write/file_write.h"
#include "splitter/write/kvx_writers.h"

using namespace kvx_write_detail;

namespace {

constexpr uint64_t kHeaderSizeField = 16;   // Header Object size, u64
constexpr uint64_t kObjectCountField = 24;  // number of header objects, u32
constexpr uint64_t kFileSizeField = 70;     // File Properties: file size
constexpr uint64_t kPacketCountField = 86;  // File Properties: data packets count
constexpr uint64_t kPlayDurationField = 94;
constexpr uint64_t kStreamNumberField = 252;  // first Stream Properties Object's flags
constexpr uint64_t kCompressionField = 285;   // first video stream's BITMAPINFOHEADER
constexpr uint64_t kSecondFourccField = 617;  // behind the sound's Stream Properties Object
constexpr uint64_t kResolutionField = 650;    // the recorder's own fields from here on
constexpr uint64_t kRecorderFlagField = 651;
constexpr uint64_t kRecorderField653 = 653;
constexpr uint64_t kRecorderField659 = 659;
constexpr uint64_t kAudioOffsetTable = 661;
constexpr uint64_t kDataObjectSizeField = 16;  // within the Data Object
constexpr uint64_t kDataPacketsField = 40;     // within the Data Object
constexpr uint64_t kUnitsPerMillisecond = 10000;
constexpr uint8_t kMp4s[4] = {'M', 'P', '4', 'S'};

// The header copy with the number of bytes that may be patched.
struct Header {
    uint8_t* bytes;
    uint64_t size;

    bool Fits(uint64_t pos, uint64_t n) const { return pos <= size && n <= size - pos; }
    void Byte(uint64_t pos, uint8_t v) {
        if (Fits(pos, 1)) bytes[pos] = v;
    }
    void U32(uint64_t pos, uint32_t v) {
        if (Fits(pos, 4)) PutU32(bytes + pos, v);
    }
    void U64(uint64_t pos, uint64_t v) {
        if (Fits(pos, 8)) PutU64(bytes + pos, v);
    }
    void Bytes(uint64_t pos, const uint8_t* v, uint64_t n) {
        if (Fits(pos, n)) std::memcpy(bytes + pos, v, n);
    }
};

int OwnerSlot() {
    return g_audio_channel_def + 1;
}

// The recorder's fields beside the channel definition; AV-sync mode only.
void PatchRecorderFields(Header& h, int slot, const kvx_file* file, uint64_t header_object_size) {
    h.Byte(kResolutionField, file->resolution_index);
    h.Byte(kRecorderFlagField, 1);
    h.Byte(kRecorderField653, 0);
    if (slot != OwnerSlot()) {
        h.Byte(kRecorderField659, 0);
        return;
    }
    if (file->audio_offsets == nullptr) return;
    // The table lives in the recorder's part of the Header Object; entries
    // beyond its end would overwrite the Data Object.
    Header table{h.bytes, header_object_size < h.size ? header_object_size : h.size};
    for (uint32_t i = 0; i < file->audio_offset_count; ++i) {
        uint64_t pos = kAudioOffsetTable + 4ull * i;
        if (!table.Fits(pos, 4)) break;
        table.Bytes(pos, file->audio_offsets + 4ull * i, 4);
    }
}

// Takes the sound's Stream Properties Object out: everything behind it moves
// up by its size, restored from the untouched copy.
void CutSoundObject(Header& h, const std::vector<uint8_t>& original, uint64_t cut) {
    const uint64_t offset = g_audio_object_offset;
    if (cut != 0)
        std::memmove(h.bytes + offset, original.data() + offset + cut, h.size - offset - cut);
    if (kSecondFourccField < cut) return;
    Header written{h.bytes, h.size - cut};
    written.Bytes(kSecondFourccField - cut, kMp4s, 4);
}

}  // namespace

bool kvx_slot_is_cut(int slot, bool av_sync) {
    return !av_sync || slot != OwnerSlot();
}

void kvx_rewrite_header(int slot, kvx_file* file, uint8_t* header_copy, bool av_sync) {
    if (file == nullptr || header_copy == nullptr) return;
    if (slot == 0) {
        kvx_complete_wav_header(file, header_copy);
        return;
    }
    Header h{header_copy, file->position};
    if (!h.Fits(0, kObjectCountField + 4)) return;
    const std::vector<uint8_t> original(header_copy, header_copy + h.size);
    const bool cut = kvx_slot_is_cut(slot, av_sync);
    const uint64_t r = g_audio_object_size;
    // Only an object that lies inside the header can be taken out of it.
    const bool removable =
        r != 0 && g_audio_object_offset >= 30 && h.Fits(g_audio_object_offset, r);
    const uint64_t cut_bytes = cut && removable ? r : 0;

    uint64_t header_object_size = GetU32(header_copy + kHeaderSizeField);
    uint32_t object_count = GetU32(header_copy + kObjectCountField);
    if (cut_bytes != 0) {
        header_object_size -= cut_bytes;
        object_count -= 1;
    }
    h.U64(kHeaderSizeField, header_object_size);
    h.U32(kObjectCountField, object_count);

    if (av_sync) PatchRecorderFields(h, slot, file, header_object_size);

    file->play_duration = (file->preroll + file->send_duration) * kUnitsPerMillisecond;
    h.U64(kFileSizeField, file->file_size);
    h.U64(kPacketCountField, file->data_packets_count);
    h.U64(kPlayDurationField, file->play_duration);
    h.U64(kvx_layout::kSendDurationOffset, file->send_duration * kUnitsPerMillisecond);
    h.U32(kStreamNumberField, static_cast<uint32_t>(slot + 1));
    h.Bytes(kCompressionField, kMp4s, 4);

    if (cut) CutSoundObject(h, original, cut_bytes);

    const uint64_t written = h.size - cut_bytes;
    file->file_size -= header_object_size;  // now the Data Object's size
    Header out{header_copy, written};
    out.U64(header_object_size + kDataObjectSizeField, file->file_size);
    out.U64(header_object_size + kDataPacketsField, file->data_packets_count);
    WriteAt(file, 0, header_copy, written);
}
