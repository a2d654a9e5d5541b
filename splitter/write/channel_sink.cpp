#include "splitter/write/channel_sink.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kvx_write_detail {

namespace {

// Four channels and the sound each hold one batch: 5 MiB at most. Batches
// of 256 KiB measured a fifth slower writing to ext4 (0.30 s against 0.25 s
// for a 1 GiB recording, the same on tmpfs); a quarter of the system calls
// is what changed.
constexpr size_t kBatchSize = size_t{1} << 20;

}  // namespace

ChannelSink::~ChannelSink() {
    Detach();
}

bool ChannelSink::Attach(kvx_file* file, kvx_packet* packet) {
    if (file == nullptr || file_ != nullptr || file->iostream.write == nullptr ||
        file->iostream.seek == nullptr)
        return false;
    const uint32_t p = packet != nullptr ? file->packet_size : 0;
    if (packet != nullptr && (p == 0 || p > packet->data_size || p > kBatchSize)) return false;
    batch_ = static_cast<uint8_t*>(std::malloc(kBatchSize));
    if (batch_ == nullptr) return false;
    capacity_ = kBatchSize;
    fill_ = 0;
    failed_ = false;
    error_ = 0;
    file_ = file;
    original_ = file->iostream;
    file->iostream.write = Write;
    file->iostream.seek = Seek;
    file->iostream.opaque = this;
    packet_ = packet;
    packet_size_ = p;
    if (packet_ != nullptr) {
        packet_buffer_ = packet_->data;
        Aim();
        std::memcpy(packet_->data, packet_buffer_, p);
    }
    return true;
}

void ChannelSink::Aim() {
    if (packet_ == nullptr) return;
    if (Room() < packet_size_) Flush();
    packet_->data = batch_ + fill_;
    packet_->data_size = packet_size_;
}

void ChannelSink::WriteThrough(const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const int chunk = size > (size_t{1} << 30) ? 1 << 30 : static_cast<int>(size);
        errno = 0;
        const int n = original_.write(original_.opaque, bytes, chunk);
        if (n <= 0) {
            Fail();  // the rest cannot land where it belongs
            return;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

void ChannelSink::Fail() {
    // A short write that set no errno (a file at its size limit answers 0)
    // still lost bytes: EIO stands for it.
    if (!failed_) error_ = errno != 0 ? errno : EIO;
    failed_ = true;
}

void ChannelSink::Flush() {
    if (file_ == nullptr || fill_ == 0) return;
    WriteThrough(batch_, fill_);
    fill_ = 0;
}

int ChannelSink::Write(void* opaque, const void* buffer, int size) {
    auto* self = static_cast<ChannelSink*>(opaque);
    if (size <= 0) return 0;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    const auto n = static_cast<size_t>(size);
    // The packet built in place: its bytes are already where they belong.
    if (bytes == self->batch_ + self->fill_ && n <= self->Room()) {
        self->fill_ += n;
        return size;
    }
    // With a packet waiting at the end of the batch, other bytes would land
    // on it: they go out behind what the batch holds.
    if (self->packet_ != nullptr || n > self->Room()) self->Flush();
    if (self->packet_ != nullptr || n > self->Room()) {
        self->WriteThrough(bytes, n);
        return size;
    }
    std::memcpy(self->batch_ + self->fill_, bytes, n);
    self->fill_ += n;
    return size;
}

int64_t ChannelSink::Seek(void* opaque, int64_t position) {
    auto* self = static_cast<ChannelSink*>(opaque);
    self->Flush();
    errno = 0;
    const int64_t rc = self->original_.seek(self->original_.opaque, position);
    // A rewrite that cannot reach its place would leave the old bytes there.
    if (rc != 0) self->Fail();
    return rc;
}

void ChannelSink::Detach() {
    if (file_ == nullptr) return;
    Flush();
    if (packet_ != nullptr) {
        packet_->data = packet_buffer_;
        packet_->data_size = packet_size_;
    }
    file_->iostream = original_;
    std::free(batch_);
    batch_ = nullptr;
    file_ = nullptr;
    packet_ = nullptr;
    packet_buffer_ = nullptr;
}

}  // namespace kvx_write_detail
