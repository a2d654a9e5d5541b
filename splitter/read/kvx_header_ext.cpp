// The Header Extension Object and the objects inside it.
#include "splitter/read/byte_span.h"
#include "splitter/read/kvx_file.h"
#include "splitter/read/kvx_object_list.h"

using kvx_detail::ByteSpan;

namespace {

// The fixed part is 24 + 16 + 2 + 4 bytes; the nested objects start right after it.
constexpr uint64_t kExtensionHeaderSize = 46;  // object header, reserved GUID, u16, u32 data size

}  // namespace

// Takes a record whose start, size and data TakeExtension has set, reads the extension's own
// fields and lists the objects in its data. Returns the object's size or a negative code.
int kvx_parse_header_ext(kvx_header_ext* ext) {
    if (ext == nullptr || ext->start == nullptr) return KVX_ERROR_INTERNAL;
    if (ext->size < kExtensionHeaderSize) return KVX_ERROR_INVALID_OBJECT_SIZE;
    ByteSpan object(ext->start, ext->size);
    ext->reserved_guid = object.guid(24);
    ext->reserved = object.u16(40);
    ext->data_size = object.u32(42);
    // The sum is 64-bit so a data_size near the u32 limit can't wrap; a data_size of 54 calls for
    // a size of exactly 100.
    if (ext->size != uint64_t{ext->data_size} + kExtensionHeaderSize)
        return KVX_ERROR_INVALID_LENGTH;
    ext->extension_data = object.at(kExtensionHeaderSize);

    ByteSpan span = object.sub(kExtensionHeaderSize, ext->data_size);
    uint64_t remaining = span.size();
    uint64_t offset = 0;
    while (remaining >= kvx_detail::kObjectHeaderSize) {
        kvx_detail::ObjectHead head = kvx_detail::PeekObject(span, offset);
        // Leaves remaining above zero, so the check after the loop reports the bad object.
        if (!kvx_detail::ObjectFits(head, remaining)) break;
        kvx_object* sub = kvx_detail::NewObject(span, offset, head);
        if (sub == nullptr) return KVX_ERROR_OUTOFMEM;
        kvx_detail::AppendObject(&ext->first, &ext->last, sub);
        offset += head.size;
        remaining -= head.size;
    }
    if (remaining != 0) return KVX_ERROR_INVALID_LENGTH;
    return static_cast<int>(ext->size);
}
