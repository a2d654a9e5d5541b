#include "thumbnailer/packet_source.h"

#include <sys/stat.h>

#include <cstdio>

#include "thumbnailer/thumb_result.h"

namespace korvo::thumbnailer {

namespace {

// The size of the open file, 0 when it cannot be told.
uint64_t SizeOnDisk(const kvx_file* file) {
    auto* stream = static_cast<FILE*>(file->iostream.opaque);
    struct stat st {};
    if (stream == nullptr || fstat(fileno(stream), &st) != 0 || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

}  // namespace

PacketSource::~PacketSource() {
    kvx_packet_destroy(packet_);
    kvx_close(file_);
}

int PacketSource::Open(const char* path) {
    // Opened without the channel-byte check: which channel owns the sound
    // does not change the pictures, and a thumbnailer shows no warning box.
    file_ = kvx_open_channel_file(path);
    if (file_ == nullptr) return KVX_ERROR_FAIL_OPEN_FILE;
    int rc = kvx_init(file_);
    if (rc < 0) return rc;
    if (file_->packet_size == 0 || file_->data == nullptr) return KVX_ERROR_INVALID_PACKET_SIZE;
    count_ = file_->data_packets_count;
    if (count_ == 0) return kThumbUnfinishedHeader;
    first_packet_ = file_->data->packets_position;
    file_size_ = SizeOnDisk(file_);
    // Widened before the product: the declared count is the file's word.
    if (count_ > (UINT64_MAX - first_packet_) / file_->packet_size) return KVX_ERROR_INVALID_VALUE;
    if (file_size_ < packets_end()) return kThumbCutShort;
    packet_ = kvx_packet_create(file_);
    return packet_ == nullptr ? KVX_ERROR_OUTOFMEM : KVX_SUCCESS;
}

int PacketSource::Seek(uint64_t offset) {
    if (offset > INT64_MAX ||
        file_->iostream.seek(file_->iostream.opaque, static_cast<int64_t>(offset)) < 0)
        return KVX_ERROR_SEEK;
    return KVX_SUCCESS;
}

int PacketSource::ReadAt(uint64_t offset, void* buffer, int size) {
    int rc = Seek(offset);
    if (rc < 0) return rc;
    return kvx_read_fully(&file_->iostream, buffer, size);
}

int PacketSource::Read(uint64_t index, const kvx_fragment_state* fragment) {
    if (index >= count_) return KVX_ERROR_EOF;
    int rc = Seek(first_packet_ + index * file_->packet_size);
    if (rc < 0) return rc;
    const int size = kvx_read_packet(packet_, file_, fragment != nullptr, fragment);
    if (size < 0) return size;
    // A packet the split would refuse is damage, here too: the recording
    // gets no thumbnail rather than one made from what could be read.
    for (uint32_t i = 0; i < packet_->payload_count; ++i) {
        const kvx_payload& p = packet_->payloads[i];
        if ((rc = kvx_check_payload(&p)) < 0) return rc;
        if (p.media_object_offset == 0 && p.media_object_size < p.data_length)
            return KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE;
    }
    return size;
}

}  // namespace korvo::thumbnailer
