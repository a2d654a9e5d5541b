/*
 * Turns a splitter result code into the text of its constant's name through one switch, with a
 * fallback string for the values it does not list.
 */
#include "splitter/read/kvx_result.h"

// The result points at a string literal, so it stays valid for the whole run and must not be
// freed. No state is kept, so calls from several threads do not disturb each other. A code added
// to the enum needs its own case here as well.
const char* kvx_result_name(int code) {
    switch (code) {
        case KVX_SUCCESS:
            return "KVX_SUCCESS";
        case KVX_FAILURE:
            return "KVX_FAILURE";
        case KVX_ERROR_INTERNAL:
            return "KVX_ERROR_INTERNAL";
        case KVX_ERROR_OUTOFMEM:
            return "KVX_ERROR_OUTOFMEM";
        case KVX_ERROR_NEEDS_BYTES:
            return "KVX_ERROR_NEEDS_BYTES";
        case KVX_ERROR_EOF:
            return "KVX_ERROR_EOF";
        case KVX_ERROR_READ:
            return "KVX_ERROR_READ";
        case KVX_ERROR_INVALID_LENGTH:
            return "KVX_ERROR_INVALID_LENGTH";
        case KVX_ERROR_INVALID_VALUE:
            return "KVX_ERROR_INVALID_VALUE";
        case KVX_ERROR_INVALID_OBJECT:
            return "KVX_ERROR_INVALID_OBJECT";
        case KVX_ERROR_INVALID_OBJECT_SIZE:
            return "KVX_ERROR_INVALID_OBJECT_SIZE";
        case KVX_ERROR_SEEK:
            return "KVX_ERROR_SEEK";
        case KVX_ERROR_FAIL_OPEN_FILE:
            return "KVX_ERROR_FAIL_OPEN_FILE";
        case KVX_ERROR_INVALID_PACKET_SIZE:
            return "KVX_ERROR_INVALID_PACKET_SIZE";
        case KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE:
            return "KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE";
        case KVX_ERROR_INVALID_STREAM_NUMBER:
            return "KVX_ERROR_INVALID_STREAM_NUMBER";
        case KVX_ERROR_INVALID_PAYLOAD_COUNT:
            return "KVX_ERROR_INVALID_PAYLOAD_COUNT";
        case KVX_ERROR_INVALID_PAYLOAD_HEADER:
            return "KVX_ERROR_INVALID_PAYLOAD_HEADER";
        case KVX_ERROR_CANCELLED:
            return "KVX_ERROR_CANCELLED";
        case KVX_ERROR_PATH_TOO_LONG:
            return "KVX_ERROR_PATH_TOO_LONG";
        case KVX_ERROR_WRITE:
            return "KVX_ERROR_WRITE";
        case KVX_ERROR_BUSY:
            return "KVX_ERROR_BUSY";
        // The parameter is a plain int, so values outside the enum can arrive; -102, for instance,
        // ends up here. The answer is therefore never null and can go straight to a %s.
        default:
            return "KVX_UNKNOWN_ERROR";
    }
}
