// Writing through a channel file's stream. Results are not checked here: the
// channel's sink (or, without one, the stdio stream's error flag) remembers a
// short write or a failed seek, and the split turns that into
// KVX_ERROR_WRITE when it closes its files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "splitter/read/kvx_file.h"

namespace kvx_write_detail {

inline void WriteBytes(kvx_file* file, const uint8_t* bytes, size_t size) {
    constexpr size_t kChunk = size_t{1} << 30;  // the stream counts in int
    while (size > 0) {
        size_t n = size < kChunk ? size : kChunk;
        file->iostream.write(file->iostream.opaque, bytes, static_cast<int>(n));
        bytes += n;
        size -= n;
    }
}

// Writes at `position`; nothing when the seek fails.
inline void WriteAt(kvx_file* file, uint64_t position, const uint8_t* bytes, size_t size) {
    if (file->iostream.seek(file->iostream.opaque, static_cast<int64_t>(position)) == 0)
        WriteBytes(file, bytes, size);
}

}  // namespace kvx_write_detail
