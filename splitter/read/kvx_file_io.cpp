// Container files over the C library's FILE: opening, exact reads, release.
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/message_box.h"
#include "splitter/read/kvx_file.h"

namespace {

// A short count without the stream's error flag means end of file: with 30 bytes left, asking for
// 100 returns 30 and the next call returns 0.
int FileRead(void* opaque, void* buffer, int size) {
    if (size <= 0) return 0;
    FILE* f = static_cast<FILE*>(opaque);
    size_t n = std::fread(buffer, 1, static_cast<size_t>(size), f);
    if (n < static_cast<size_t>(size) && std::ferror(f)) return -1;
    return static_cast<int>(n);
}

int FileWrite(void* opaque, const void* buffer, int size) {
    if (size <= 0) return 0;
    return static_cast<int>(
        std::fwrite(buffer, 1, static_cast<size_t>(size), static_cast<FILE*>(opaque)));
}

// 64-bit offsets throughout: a 32-bit long would wrap for positions past 2 GiB.
int64_t FileSeek(void* opaque, int64_t position) {
    if (position < 0) return -1;
    return fseeko(static_cast<FILE*>(opaque), static_cast<off_t>(position), SEEK_SET) == 0 ? 0 : -1;
}

// Takes the recording's channel definition; false (after the warning) when
// it is out of range.
bool AcceptChannelDefinition(FILE* f) {
    kvx_channel_byte byte{};
    const int result = kvx_check_channel_byte(f, &byte);
    // Stored before the result is judged, so a refused recording changes the global too.
    g_audio_channel_def = byte.definition;
    // Only a definition above 4 brings up the box, for example a byte of 0x25, whose low nibble is
    // 5. A failed seek back to the start refuses the file without a message.
    if (result == KVX_ERROR_INVALID_VALUE) {
        korvo::platform::ShowMessage(kvx_channel_definition_message, "Warning",
                                     korvo::platform::MessageButtons::Ok);
    }
    return result == KVX_SUCCESS;
}

// The context over an open FILE; the FILE is closed when this fails.
kvx_file* WrapFile(FILE* f, const char* path) {
    // Zero-filling leaves every pointer null, so kvx_close can release a context that was only
    // partly parsed.
    auto* file = static_cast<kvx_file*>(std::calloc(1, sizeof(kvx_file)));
    // Own a copy of the path: callers often pass a buffer that dies first.
    char* name = file ? strdup(path) : nullptr;
    // Covers both failed allocations, since a null context leaves the name null as well; free
    // accepts null.
    if (name == nullptr) {
        std::free(file);
        std::fclose(f);
        return nullptr;
    }
    file->filename = name;
    file->iostream = kvx_iostream{FileRead, FileWrite, FileSeek, f};
    return file;
}

}  // namespace

kvx_file* kvx_open_file(const char* path, bool for_reading) {
    if (path == nullptr) return nullptr;
    // "wb+" empties an existing file and lets the output be read back as well as written.
    FILE* f = std::fopen(path, for_reading ? "rb" : "wb+");
    if (f == nullptr) return nullptr;
    if (for_reading && !AcceptChannelDefinition(f)) {
        std::fclose(f);
        return nullptr;
    }
    return WrapFile(f, path);
}

kvx_file* kvx_open_channel_file(const char* path) {
    if (path == nullptr) return nullptr;
    FILE* f = std::fopen(path, "rb");
    return f == nullptr ? nullptr : WrapFile(f, path);
}

int kvx_read_fully(const kvx_iostream* iostream, void* buffer, int size) {
    if (iostream == nullptr || iostream->read == nullptr || size < 0) return KVX_ERROR_INTERNAL;
    auto* out = static_cast<uint8_t*>(buffer);
    int done = 0;
    // One read may deliver less than asked: for 50 bytes, 30 and then 20 complete the request. On
    // failure the buffer may already hold the first part. A size of 0 returns 0 without reading.
    while (done < size) {
        int n = iostream->read(iostream->opaque, out + done, size - done);
        if (n == 0) return KVX_ERROR_EOF;
        if (n < 0) return KVX_ERROR_READ;
        done += n;
    }
    return size;
}

void kvx_close(kvx_file* file) {
    if (file == nullptr) return;
    kvx_header_free(file->header);
    std::free(file->data);
    // Runs before the name is freed, because the name is what marks the FILE as owned.
    if (file->filename != nullptr && file->iostream.opaque != nullptr)
        std::fclose(static_cast<FILE*>(file->iostream.opaque));
    std::free(const_cast<char*>(file->filename));
    // The format records' extra and codec bytes lie in the header's buffer, so only the records
    // themselves are freed here.
    for (kvx_stream& slot : file->streams) {
        std::free(slot.properties);
        std::free(slot.extended);
    }
    std::free(file->audio_offsets);
    std::free(file);
}

const kvx_waveformat* kvx_stream_waveformat(const kvx_stream* stream) {
    // The type decides what the untyped properties pointer refers to, so it is checked before the
    // cast. An audio slot without properties still gives null.
    if (stream == nullptr || stream->type != KVX_STREAM_TYPE_AUDIO) return nullptr;
    return static_cast<const kvx_waveformat*>(stream->properties);
}

const kvx_bitmapinfo* kvx_stream_bitmapinfo(const kvx_stream* stream) {
    if (stream == nullptr || stream->type != KVX_STREAM_TYPE_VIDEO) return nullptr;
    return static_cast<const kvx_bitmapinfo*>(stream->properties);
}
