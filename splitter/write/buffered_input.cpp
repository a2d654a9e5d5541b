/*
 * Serves a recording's reads from one large buffer, with begin_ to end_ marking the bytes not yet
 * consumed. The constructor swaps the file's stream functions for Read and Seek, and the
 * destructor puts the saved stream back. Next hands out pointers into the buffer while Read copies
 * from it; both advance begin_ and call Refill when bytes run short.
 */
#include "splitter/write/buffered_input.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "splitter/read/kvx_result.h"

namespace kvx_write_detail {

namespace {

// Larger buffers measured slower: they no longer stay in the cache between
// the read and the copy into the output packets.
constexpr size_t kBufferSize = size_t{1} << 20;

// The split reads the file once from front to back; the kernel may read
// ahead further than it otherwise would.
void AdviseSequential(const kvx_iostream& stream) {
    auto* f = static_cast<FILE*>(stream.opaque);
    if (f != nullptr) posix_fadvise(fileno(f), 0, 0, POSIX_FADV_SEQUENTIAL);
}

}  // namespace

BufferedInput::BufferedInput(kvx_file* file) {
    if (file == nullptr || file->iostream.read == nullptr || file->iostream.seek == nullptr) return;
    try {
        buffer_.resize(kBufferSize);
    } catch (const std::bad_alloc&) {
        return;
    }
    // Set only once the buffer exists, since a non-null file_ is what marks the stream as taken
    // over.
    file_ = file;
    original_ = file->iostream;
    if (file->filename != nullptr) AdviseSequential(original_);
    file->iostream.read = Read;
    file->iostream.seek = Seek;
    file->iostream.opaque = this;
}

BufferedInput::~BufferedInput() {
    if (file_ != nullptr) file_->iostream = original_;
}

int BufferedInput::Refill() {
    // The hook must run before the memmove, while pointers handed out by Next still show their old
    // bytes.
    if (hook_ != nullptr) {
        const int rc = hook_(hook_user_);
        if (rc < 0) return rc;
    }
    const size_t left = end_ - begin_;
    // With packets of 3000 bytes, 349 fit in a full buffer; the 1576 bytes left over move to the
    // front and the read asks for 1047000 more.
    if (begin_ != 0 && left != 0) std::memmove(buffer_.data(), buffer_.data() + begin_, left);
    begin_ = 0;
    end_ = left;
    const int n = original_.read(original_.opaque, buffer_.data() + end_,
                                 static_cast<int>(buffer_.size() - end_));
    if (n < 0) return KVX_ERROR_READ;
    // Only a read of 0 bytes marks the end; after a short one, Next simply loops again.
    if (n == 0) at_end_ = true;
    end_ += static_cast<size_t>(n);
    return KVX_SUCCESS;
}

int BufferedInput::Next(uint32_t size, uint8_t** bytes) {
    *bytes = nullptr;
    if (file_ == nullptr) return KVX_SUCCESS;
    // A larger request could never be met, however often the buffer refilled.
    if (size > buffer_.size()) return KVX_ERROR_INTERNAL;
    while (end_ - begin_ < size) {
        if (at_end_) return KVX_ERROR_EOF;
        const int rc = Refill();
        if (rc < 0) return rc;
    }
    *bytes = buffer_.data() + begin_;
    begin_ += size;
    return KVX_SUCCESS;
}

int BufferedInput::Read(void* opaque, void* buffer, int size) {
    auto* self = static_cast<BufferedInput*>(opaque);
    if (size <= 0) return 0;
    if (self->begin_ == self->end_) {
        if (self->at_end_) return 0;
        if (self->Refill() < 0) return -1;
        if (self->begin_ == self->end_) return 0;
    }
    size_t n = std::min(static_cast<size_t>(size), self->end_ - self->begin_);
    std::memcpy(buffer, self->buffer_.data() + self->begin_, n);
    self->begin_ += n;
    return static_cast<int>(n);
}

int64_t BufferedInput::Seek(void* opaque, int64_t position) {
    auto* self = static_cast<BufferedInput*>(opaque);
    // Buffered bytes belong to the old position, and clearing at_end_ lets reading resume after
    // the end was reached.
    self->begin_ = self->end_ = 0;
    self->at_end_ = false;
    return self->original_.seek(self->original_.opaque, position);
}

}  // namespace kvx_write_detail
