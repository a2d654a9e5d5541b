#include "splitter/write/buffered_input.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kvx_write_detail {

namespace {

constexpr size_t kBufferSize = size_t{1} << 18;

}  // namespace

BufferedInput::BufferedInput(kvx_file* file) {
    if (file == nullptr || file->iostream.read == nullptr || file->iostream.seek == nullptr) return;
    try {
        buffer_.resize(kBufferSize);
    } catch (const std::bad_alloc&) {
        return;
    }
    file_ = file;
    original_ = file->iostream;
    file->iostream.read = Read;
    file->iostream.seek = Seek;
    file->iostream.opaque = this;
}

BufferedInput::~BufferedInput() {
    if (file_ != nullptr) file_->iostream = original_;
}

int BufferedInput::Read(void* opaque, void* buffer, int size) {
    auto* self = static_cast<BufferedInput*>(opaque);
    if (size <= 0) return 0;
    if (self->begin_ == self->end_) {
        int n = self->original_.read(self->original_.opaque, self->buffer_.data(),
                                     static_cast<int>(self->buffer_.size()));
        if (n < 0) return -1;
        self->begin_ = 0;
        self->end_ = static_cast<size_t>(n);
        if (n == 0) return 0;
    }
    size_t n = std::min(static_cast<size_t>(size), self->end_ - self->begin_);
    std::memcpy(buffer, self->buffer_.data() + self->begin_, n);
    self->begin_ += n;
    return static_cast<int>(n);
}

int64_t BufferedInput::Seek(void* opaque, int64_t position) {
    auto* self = static_cast<BufferedInput*>(opaque);
    self->begin_ = self->end_ = 0;
    return self->original_.seek(self->original_.opaque, position);
}

}  // namespace kvx_write_detail
