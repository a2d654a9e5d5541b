// Result codes of the recording splitter. Every splitter function answers
// with one of these ints; nothing throws.
#pragma once

enum : int {
    KVX_SUCCESS = 1,
    // A normal-mode split could not create a video channel file.
    KVX_FAILURE = 0,

    KVX_ERROR_INTERNAL = -100,
    KVX_ERROR_OUTOFMEM = -101,
    KVX_ERROR_NEEDS_BYTES = -200,  // reserved, never returned
    KVX_ERROR_EOF = -201,
    KVX_ERROR_READ = -202,
    KVX_ERROR_INVALID_LENGTH = -300,
    KVX_ERROR_INVALID_VALUE = -301,
    KVX_ERROR_INVALID_OBJECT = -302,
    KVX_ERROR_INVALID_OBJECT_SIZE = -303,
    KVX_ERROR_SEEK = -401,
    KVX_ERROR_FAIL_OPEN_FILE = -9000,
    KVX_ERROR_INVALID_PACKET_SIZE = -9003,
    KVX_ERROR_INVALID_MULTIPAYLOAD_SIZE = -9004,
    KVX_ERROR_INVALID_STREAM_NUMBER = -9005,
    KVX_ERROR_INVALID_PAYLOAD_COUNT = -9006,  // reserved, never returned
    KVX_ERROR_INVALID_PAYLOAD_HEADER = -9007,

    // The split's own: the progress callback asked it to stop (the files it
    // had made are gone again), and an output path that does not fit the
    // 260-byte path buffer (nothing was made).
    KVX_ERROR_CANCELLED = -9100,
    KVX_ERROR_PATH_TOO_LONG = -9101,
    // A channel file could not be written whole (disk full, file size limit,
    // an I/O error on flush or close); the files it had made are gone again,
    // so no short file can pass for a complete channel.
    KVX_ERROR_WRITE = -9102,
    // A split is running: the recording it holds stays current until it
    // ends, and neither an open nor a second split may take its place.
    KVX_ERROR_BUSY = -9103,
};

// The code's constant name, e.g. "KVX_ERROR_EOF"; "KVX_SUCCESS" for 1,
// "KVX_FAILURE" for 0 and "KVX_UNKNOWN_ERROR" for a value not in the table.
const char* kvx_result_name(int code);
