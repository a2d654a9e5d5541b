// Reads the recording through a large buffer while it is split: one system
// call per mebibyte instead of one per 32768-byte packet, and packets
// decoded where they were read rather than copied out first. Installed over
// the input's stream for the length of a split and taken off again before
// the input is released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "splitter/read/kvx_file.h"

namespace kvx_write_detail {

class BufferedInput {
  public:
    // Puts itself between `file` and its stream; a no-op when the buffer
    // cannot be had (the split then reads as before).
    explicit BufferedInput(kvx_file* file);
    ~BufferedInput();
    BufferedInput(const BufferedInput&) = delete;
    BufferedInput& operator=(const BufferedInput&) = delete;

    // The next `size` bytes, in place: valid until the next call or seek.
    // 1, or KVX_ERROR_EOF / KVX_ERROR_READ as kvx_read_fully reports them.
    // Null through `bytes` when the buffer is not installed.
    int Next(uint32_t size, uint8_t** bytes);

  private:
    static int Read(void* opaque, void* buffer, int size);
    static int64_t Seek(void* opaque, int64_t position);
    // Moves what is left to the front and reads behind it; false on a read
    // error.
    bool Refill();

    kvx_file* file_ = nullptr;
    kvx_iostream original_ = {};
    std::vector<uint8_t> buffer_;
    size_t begin_ = 0;  // next byte to hand out
    size_t end_ = 0;    // bytes in the buffer
    bool at_end_ = false;
};

}  // namespace kvx_write_detail
