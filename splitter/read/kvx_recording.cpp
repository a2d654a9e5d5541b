// The current recording: opening it, its head, and counting its channels.
#include <atomic>
#include <cstdio>

#include "splitter/read/kvx_file.h"

kvx_file* g_current_recording = nullptr;
int g_audio_channel_def = 0;
bool g_av_sync_mode = false;
uint64_t g_audio_object_size = 0;
uint64_t g_audio_object_offset = 0;

namespace {

constexpr uint64_t kDataObjectHeaderSize = 50;

// Set while kvx_split_recording runs (the player runs it on a worker
// thread): the current recording is the split's until it ends, so an open
// or a release from elsewhere would free it under the split's feet.
std::atomic<bool> g_split_running{false};

void ReleaseCurrent() {
    kvx_close(g_current_recording);
    g_current_recording = nullptr;
}

}  // namespace

bool kvx_claim_split() {
    bool idle = false;
    return g_split_running.compare_exchange_strong(idle, true);
}

void kvx_end_split() {
    ReleaseCurrent();
    g_split_running = false;
}

int kvx_init(kvx_file* file) {
    if (file == nullptr) return KVX_ERROR_INTERNAL;
    int size = kvx_parse_header(file);
    if (size < 0) return size;
    file->position = static_cast<uint64_t>(size);
    file->data_position = file->position;

    g_audio_object_size = file->header->audio_object_size;
    g_audio_object_offset = file->header->audio_object_offset;

    int rc = kvx_parse_data(file);
    if (rc < 0) return rc;
    file->position += kDataObjectHeaderSize;
    // The recording's own index objects are never read.
    if (file->iostream.seek == nullptr ||
        file->iostream.seek(file->iostream.opaque,
                            static_cast<int64_t>(file->data_position + kDataObjectHeaderSize)) < 0)
        return KVX_ERROR_SEEK;
    return KVX_SUCCESS;
}

void kvx_release_recording() {
    if (g_split_running.load()) return;  // the split releases it when it ends
    ReleaseCurrent();
}

int kvx_open_recording(const char* path) {
    if (g_split_running.load()) return KVX_ERROR_BUSY;
    ReleaseCurrent();
    kvx_file* file = kvx_open_file(path, true);
    if (file == nullptr) {
        std::printf("Error opening file %s\n", path ? path : "(null)");
        return KVX_ERROR_FAIL_OPEN_FILE;
    }
    g_current_recording = file;
    g_audio_object_size = 0;
    g_audio_object_offset = 0;
    int rc = kvx_init(file);
    if (rc < 0) {
        kvx_release_recording();
        return rc;
    }
    return KVX_SUCCESS;
}

bool kvx_count_channels(int* count) {
    if (count != nullptr) *count = 0;
    if (g_current_recording == nullptr) return false;
    int n = 0;
    for (const kvx_stream& slot : g_current_recording->streams) {
        if (slot.type == KVX_STREAM_TYPE_AUDIO || slot.type == KVX_STREAM_TYPE_VIDEO) ++n;
    }
    if (count != nullptr) *count = n;
    return true;
}
