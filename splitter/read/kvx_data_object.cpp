// The Data Object's header, just before the first data packet.
#include <cstdlib>

#include "splitter/read/byte_span.h"
#include "splitter/read/kvx_file.h"

using kvx_detail::ByteSpan;

namespace {

constexpr int kDataHeaderSize = 50;  // object header, File ID, u64 packet count, u16 reserved

}  // namespace

int kvx_parse_data(kvx_file* file) {
    if (file == nullptr) return KVX_ERROR_INTERNAL;
    uint8_t bytes[kDataHeaderSize];
    int rc = kvx_read_fully(&file->iostream, bytes, kDataHeaderSize);
    if (rc < 0) return rc;
    std::free(file->data);
    file->data = static_cast<kvx_data*>(std::calloc(1, sizeof(kvx_data)));
    kvx_data* data = file->data;
    if (data == nullptr) return KVX_ERROR_OUTOFMEM;

    ByteSpan b(bytes, kDataHeaderSize);
    data->guid = b.guid(0);  // not compared, as for the Header Object
    data->kind = kvx_guid_kind(data->guid);
    data->size = b.u64(16);
    if (data->size < kDataHeaderSize) return KVX_ERROR_INVALID_OBJECT_SIZE;
    data->data_length = data->size - 24;
    data->file_id = b.guid(24);
    data->total_data_packets = b.u64(40);
    data->reserved = b.u16(48);
    data->packets_position = file->position + kDataHeaderSize;

    if (!kvx_guid_equal(data->file_id, file->file_id)) return KVX_ERROR_INVALID_VALUE;
    if (data->total_data_packets != 0 && data->total_data_packets != file->data_packets_count)
        return KVX_ERROR_INVALID_VALUE;
    return kDataHeaderSize;
}
