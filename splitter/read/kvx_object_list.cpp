/*
 * Turns a run of objects into a linked list: PeekObject reads a head, the caller tests it with
 * ObjectFits, NewObject makes the record and AppendObject links it. Records point into the span's
 * bytes, which must outlive them and which FreeObjects leaves alone.
 */
#include "splitter/read/kvx_object_list.h"

#include <cstdlib>

namespace kvx_detail {

ObjectHead PeekObject(const ByteSpan& span, uint64_t offset) {
    ObjectHead head;
    head.guid = span.guid(offset);
    head.kind = kvx_guid_kind(head.guid);
    head.size = span.u64(offset + 16);
    return head;
}

kvx_object* NewObject(const ByteSpan& span, uint64_t offset, const ObjectHead& head) {
    auto* object = static_cast<kvx_object*>(std::calloc(1, sizeof(kvx_object)));
    if (object == nullptr) return nullptr;
    object->guid = head.guid;
    object->kind = head.kind;
    object->size = head.size;
    object->start = span.at(offset);
    // Needs a head that passed ObjectFits, as a size under 24 would wrap here.
    object->data_length = head.size - kObjectHeaderSize;
    object->data = span.at(offset + kObjectHeaderSize);
    return object;
}

void AppendObject(kvx_object** first, kvx_object** last, kvx_object* object) {
    if (*last != nullptr)
        (*last)->next = object;
    else
        *first = object;
    *last = object;
}

void FreeObjects(kvx_object* first) {
    while (first != nullptr) {
        kvx_object* next = first->next;
        std::free(first);
        first = next;
    }
}

}  // namespace kvx_detail
