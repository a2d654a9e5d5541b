// Reading the Header Object: its preamble, its data, and the walk over the
// objects it declares.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "splitter/read/byte_span.h"
#include "splitter/read/kvx_file.h"
#include "splitter/read/kvx_header_objects.h"
#include "splitter/read/kvx_object_list.h"

using kvx_detail::ByteSpan;

namespace {

constexpr int kPreambleSize = 30;  // GUID, u64 size, u32 object count, 2 reserved bytes
// The header is read in steps of this size, so a lying size field costs no
// more memory than the file really holds.
constexpr uint64_t kReadStep = 1 << 20;
// Sizes are returned as int; recordings stay below 2 GiB.
constexpr uint64_t kMaxHeaderSize = INT32_MAX;

int ReadHeaderData(kvx_file* file, kvx_header* header) {
    uint64_t want = header->data_length;
    uint64_t have = 0;
    uint64_t capacity = 0;
    while (have < want) {
        uint64_t step = std::min(want - have, kReadStep);
        if (have + step > capacity) {
            capacity = std::min(want, std::max(have + step, capacity * 2));
            auto* grown = static_cast<uint8_t*>(std::realloc(header->data, capacity));
            if (grown == nullptr) return KVX_ERROR_OUTOFMEM;
            header->data = grown;
        }
        int rc = kvx_read_fully(&file->iostream, header->data + have, static_cast<int>(step));
        if (rc < 0) return rc;
        have += step;
    }
    return 0;
}

// A Stream Properties Object of the Audio Media type (18 exactly) is cut out of
// the channel files' headers later; remember where the last one lies.
void NoteAudioObject(kvx_header* header, const ByteSpan& span, uint64_t offset,
                     const kvx_detail::ObjectHead& head, uint64_t file_offset) {
    if (head.kind != KVX_GUID_STREAM_PROPERTIES || head.size < kvx_detail::kObjectHeaderSize + 16)
        return;
    if (kvx_guid_kind(span.guid(offset + kvx_detail::kObjectHeaderSize)) != KVX_GUID_AUDIO_MEDIA)
        return;
    header->audio_object_offset = file_offset;
    header->audio_object_size = head.size;
}

int TakeExtension(kvx_header* header, const ByteSpan& span, uint64_t offset,
                  const kvx_detail::ObjectHead& head) {
    auto* ext = static_cast<kvx_header_ext*>(std::calloc(1, sizeof(kvx_header_ext)));
    if (ext == nullptr) return KVX_ERROR_OUTOFMEM;
    header->extension = ext;
    ext->guid = head.guid;
    ext->kind = head.kind;
    ext->size = head.size;
    ext->start = span.at(offset);
    ext->data_length = head.size - kvx_detail::kObjectHeaderSize;
    ext->data = span.at(offset + kvx_detail::kObjectHeaderSize);
    int rc = kvx_parse_header_ext(ext);
    return rc < 0 ? rc : 0;
}

int WalkObjects(kvx_header* header) {
    ByteSpan span(header->data, header->data_length);
    uint64_t remaining = header->data_length;
    uint64_t offset = 0;
    unsigned counted = 0;
    while (counted < header->object_count && remaining >= kvx_detail::kObjectHeaderSize) {
        kvx_detail::ObjectHead head = kvx_detail::PeekObject(span, offset);
        if (!kvx_detail::ObjectFits(head, remaining)) break;
        if (head.kind == KVX_GUID_HEADER_EXTENSION && header->extension == nullptr) {
            int rc = TakeExtension(header, span, offset, head);
            if (rc < 0) return rc;
        } else {
            kvx_object* object = kvx_detail::NewObject(span, offset, head);
            if (object == nullptr) return KVX_ERROR_OUTOFMEM;
            kvx_detail::AppendObject(&header->first, &header->last, object);
        }
        NoteAudioObject(header, span, offset, head, kPreambleSize + offset);
        offset += head.size;
        remaining -= head.size;
        ++counted;
    }
    if (counted != header->object_count || remaining != 0) return KVX_ERROR_INVALID_VALUE;
    return 0;
}

}  // namespace

int kvx_parse_header(kvx_file* file) {
    if (file == nullptr) return KVX_ERROR_INTERNAL;
    uint8_t preamble[kPreambleSize];
    int rc = kvx_read_fully(&file->iostream, preamble, kPreambleSize);
    if (rc < 0) return rc;

    kvx_header_free(file->header);
    file->header = static_cast<kvx_header*>(std::calloc(1, sizeof(kvx_header)));
    kvx_header* header = file->header;
    if (header == nullptr) return KVX_ERROR_OUTOFMEM;
    ByteSpan pre(preamble, kPreambleSize);
    header->guid = pre.guid(0);  // not compared: the recorder's files are trusted to be ASF
    header->size = pre.u64(16);
    header->object_count = static_cast<uint16_t>(pre.u32(24));
    header->reserved1 = pre.u8(28);
    header->reserved2 = pre.u8(29);
    if (header->size < kPreambleSize) return KVX_ERROR_INVALID_OBJECT_SIZE;
    header->data_length = header->size - kPreambleSize;

    // A size beyond what any recording holds runs into the end of the file
    // while reading, like any other size the file cannot back.
    rc = ReadHeaderData(file, header);
    if (rc < 0) return rc;
    if (header->size > kMaxHeaderSize) return KVX_ERROR_INVALID_LENGTH;
    if (header->object_count != 0) {
        rc = WalkObjects(header);
        if (rc < 0) return rc;
    } else if (header->data_length != 0) {
        return KVX_ERROR_INVALID_VALUE;
    }
    rc = kvx_detail::InterpretHeaderObjects(file);
    if (rc < 0) return rc;
    return static_cast<int>(header->size);
}

void kvx_header_free(kvx_header* header) {
    if (header == nullptr) return;
    kvx_detail::FreeObjects(header->first);
    if (header->extension != nullptr) {
        kvx_detail::FreeObjects(header->extension->first);
        std::free(header->extension);
    }
    std::free(header->data);
    std::free(header);
}
