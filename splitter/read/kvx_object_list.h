// Walking a run of objects (the Header Object's data or a Header Extension's
// data) into a linked list of object records.
#pragma once

#include <cstdint>

#include "splitter/read/byte_span.h"
#include "splitter/read/kvx_header.h"

namespace kvx_detail {

constexpr uint64_t kObjectHeaderSize = 24;  // GUID + u64 size

// GUID, kind and size of the object at `offset` (which must leave 24 bytes).
struct ObjectHead {
    kvx_guid guid;
    int kind;
    uint64_t size;
};
ObjectHead PeekObject(const ByteSpan& span, uint64_t offset);

// A walk stops at an object smaller than its own header or larger than what
// remains.
inline bool ObjectFits(const ObjectHead& head, uint64_t remaining) {
    return head.size >= kObjectHeaderSize && head.size <= remaining;
}

// A fresh record of the object at `offset`, or null when out of memory.
kvx_object* NewObject(const ByteSpan& span, uint64_t offset, const ObjectHead& head);

void AppendObject(kvx_object** first, kvx_object** last, kvx_object* object);
void FreeObjects(kvx_object* first);

}  // namespace kvx_detail
