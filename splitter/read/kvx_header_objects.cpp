/*
 * Checks the objects that the header walk has put in linked lists and copies stream and file facts
 * from them into the kvx_file. InterpretHeaderObjects goes through the top-level list first and
 * the extension's list second, and stops at the first negative code. Kinds whose fields are read
 * here must first reach a minimum size, which is what makes the fixed offsets valid. Seen records
 * which required objects turned up in the top-level pass. The objects point into the header's
 * bytes, so those must still be allocated.
 */
#include "splitter/read/kvx_header_objects.h"

#include "splitter/read/byte_span.h"
#include "splitter/read/kvx_file.h"

namespace kvx_detail {
namespace {

constexpr uint32_t kPacketSize = 32768;  // the only packet size the recorder writes

// Minimum object sizes (24-byte object header included).
constexpr uint64_t kFilePropertiesSize = 104;
constexpr uint64_t kStreamPropertiesSize = 78;
// The 24-byte object header plus the five u16 string lengths that CheckContentDescription adds up.
constexpr uint64_t kContentDescriptionSize = 34;
constexpr uint64_t kCodecListSize = 44;
constexpr uint64_t kSmallObjectSize = 26;
constexpr uint64_t kExtendedStreamPropertiesSize = 88;
constexpr uint64_t kMutualExclusionSize = 42;

ByteSpan DataOf(const kvx_object* object) {
    return ByteSpan(object->data, object->data_length);
}

// The 104-byte minimum leaves 80 data bytes, exactly enough for the last field, the u32 at 76.
int ReadFileProperties(kvx_file* file, const kvx_object* object) {
    ByteSpan d = DataOf(object);
    file->file_id = d.guid(0);
    file->file_size = d.u64(16);
    file->creation_date = d.u64(24);
    file->data_packets_count = d.u64(32);
    file->play_duration = d.u64(40);
    file->send_duration = d.u64(48);
    file->preroll = d.u64(56);
    file->flags = static_cast<uint16_t>(d.u32(64));
    file->packet_size = d.u32(68);
    file->max_bitrate = d.u32(76);
    if (d.u32(72) != file->packet_size) return KVX_ERROR_INVALID_VALUE;  // max != min
    if (file->packet_size != kPacketSize) return KVX_ERROR_INVALID_PACKET_SIZE;
    return 0;
}

int ReadStreamProperties(kvx_file* file, const kvx_object* object) {
    // The mask keeps the index within 0 to 127, so it needs no range check: 0x8002 gives slot 2.
    uint16_t number = DataOf(object).u16(48) & 0x7F;
    kvx_stream* slot = &file->streams[number];
    // A slot with a type is already taken, so a second object for the same stream number is
    // refused.
    if (slot->type != KVX_STREAM_TYPE_NONE) return KVX_ERROR_INVALID_OBJECT;
    return kvx_parse_stream_properties(object->size, object->data, slot);
}

int CheckContentDescription(const kvx_object* object) {
    ByteSpan d = DataOf(object);
    uint64_t strings = 0;
    // Lengths of 10, 8, 0, 0 and 2 add up to 20 and need an object of at least 54 bytes; a larger
    // one is accepted.
    for (uint64_t at = 0; at < 10; at += 2) strings += d.u16(at);
    return object->size < kContentDescriptionSize + strings ? KVX_ERROR_INVALID_LENGTH : 0;
}

struct Seen {
    bool file_properties = false;
    bool stream_properties = false;
};

int InterpretTopLevel(kvx_file* file, const kvx_object* object, Seen* seen) {
    switch (object->kind) {
        case KVX_GUID_NONE:
        case KVX_GUID_MARKER:
        case KVX_GUID_PADDING:
            return 0;
        case KVX_GUID_FILE_PROPERTIES:
            if (object->size < kFilePropertiesSize) return KVX_ERROR_INVALID_OBJECT_SIZE;
            if (seen->file_properties) return KVX_ERROR_INVALID_OBJECT;
            seen->file_properties = true;
            return ReadFileProperties(file, object);
        case KVX_GUID_STREAM_PROPERTIES:
            if (object->size < kStreamPropertiesSize) return KVX_ERROR_INVALID_OBJECT_SIZE;
            // May come up several times, once per stream; the slot check in ReadStreamProperties
            // is what limits repeats.
            seen->stream_properties = true;
            return ReadStreamProperties(file, object);
        case KVX_GUID_CONTENT_DESCRIPTION:
            if (object->size < kContentDescriptionSize) return KVX_ERROR_INVALID_OBJECT_SIZE;
            return CheckContentDescription(object);
        case KVX_GUID_CODEC_LIST:
            return object->size < kCodecListSize ? KVX_ERROR_INVALID_OBJECT_SIZE : 0;
        case KVX_GUID_STREAM_BITRATE_PROPERTIES:
        case KVX_GUID_EXTENDED_CONTENT_DESCRIPTION:
            return object->size < kSmallObjectSize ? KVX_ERROR_INVALID_OBJECT_SIZE : 0;
        // A second header extension ends up here: the walk keeps the first one apart in
        // header->extension and appends later ones to the top-level list.
        default:
            return KVX_ERROR_INVALID_OBJECT;
    }
}

int InterpretExtensionObject(kvx_file* file, const kvx_object* object) {
    switch (object->kind) {
        case KVX_GUID_EXTENDED_STREAM_PROPERTIES: {
            if (object->size < kExtendedStreamPropertiesSize) return KVX_ERROR_INVALID_OBJECT_SIZE;
            uint16_t number = DataOf(object).u16(48);
            // Not masked here, so it must be checked against the 128 slots.
            if (number >= KVX_MAX_STREAMS) return KVX_ERROR_INVALID_VALUE;
            return kvx_parse_stream_ext(object->data, &file->streams[number], object->size);
        }
        case KVX_GUID_ADVANCED_MUTUAL_EXCLUSION:
            return object->size < kMutualExclusionSize ? KVX_ERROR_INVALID_OBJECT_SIZE : 0;
        case KVX_GUID_METADATA:
        case KVX_GUID_LANGUAGE_LIST:
        case KVX_GUID_STREAM_PRIORITIZATION:
            return object->size < kSmallObjectSize ? KVX_ERROR_INVALID_OBJECT_SIZE : 0;
        // Unlike at the top level, a kind without a case is passed over.
        default:
            return 0;
    }
}

}  // namespace

int InterpretHeaderObjects(kvx_file* file) {
    kvx_header* header = file->header;
    Seen seen;
    for (const kvx_object* object = header->first; object; object = object->next) {
        int rc = InterpretTopLevel(file, object, &seen);
        if (rc < 0) return rc;
    }
    if (header->extension != nullptr) {
        for (const kvx_object* object = header->extension->first; object; object = object->next) {
            int rc = InterpretExtensionObject(file, object);
            if (rc < 0) return rc;
        }
    }
    // Checked last, so an error in a particular object is reported ahead of a missing one.
    if (!seen.file_properties || !seen.stream_properties || header->extension == nullptr)
        return KVX_ERROR_INVALID_OBJECT;
    return 0;
}

}  // namespace kvx_detail
