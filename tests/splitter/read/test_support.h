// Helpers shared by the reader's tests: a scratch folder, an in-memory
// stream, a recorder for warning boxes.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "recording_builder.h"
#include "splitter/read/kvx.h"
#include "tests/support/scratch_folder.h"

namespace kvx_test {

// A scratch folder, removed with what it holds when the object goes.
class TempDir {
  public:
    const std::string& path() const { return path_; }

  private:
    korvo::test::ScratchFolder folder_{"kvx_read_test"};
    std::string path_ = folder_.str();
};

// Bytes in memory behind a kvx_iostream; can hand them out in small pieces
// and fail on demand.
struct MemoryStream {
    Bytes bytes;
    size_t pos = 0;
    int chunk = 1 << 30;     // most bytes one read returns
    long fail_read_at = -1;  // a read starting at or after this offset fails
    bool fail_seek = false;

    static int Read(void* opaque, void* buffer, int size) {
        auto* s = static_cast<MemoryStream*>(opaque);
        if (s->fail_read_at >= 0 && s->pos >= static_cast<size_t>(s->fail_read_at)) return -1;
        size_t n = std::min<size_t>(
            {static_cast<size_t>(size), s->bytes.size() - s->pos, static_cast<size_t>(s->chunk)});
        std::memcpy(buffer, s->bytes.data() + s->pos, n);
        s->pos += n;
        return static_cast<int>(n);
    }
    static int64_t Seek(void* opaque, int64_t position) {
        auto* s = static_cast<MemoryStream*>(opaque);
        if (s->fail_seek || position < 0) return -1;
        s->pos = std::min<size_t>(static_cast<size_t>(position), s->bytes.size());
        return 0;
    }
    kvx_iostream Stream() { return kvx_iostream{Read, nullptr, Seek, this}; }
};

// A context over a MemoryStream, as kvx_open_file would make over a FILE.
inline kvx_file* MemoryFile(MemoryStream* stream) {
    auto* file = static_cast<kvx_file*>(std::calloc(1, sizeof(kvx_file)));
    file->iostream = stream->Stream();
    return file;
}

// Records the boxes shown while it lives.
class MessageRecorder {
  public:
    MessageRecorder() {
        previous_ = korvo::platform::SetMessageHandler(
            [this](const std::string& text, const std::string& caption,
                   korvo::platform::MessageButtons buttons) {
                shown.push_back({text, caption, buttons});
                return korvo::platform::MessageAnswer::Ok;
            });
    }
    ~MessageRecorder() { korvo::platform::SetMessageHandler(previous_); }

    struct Box {
        std::string text, caption;
        korvo::platform::MessageButtons buttons;
    };
    std::vector<Box> shown;

  private:
    korvo::platform::MessageHandler previous_;
};

// Opens a recording built by `b` and returns kvx_open_recording's result.
inline int OpenBuilt(const RecordingBuilder& b, const TempDir& dir) {
    return kvx_open_recording(b.Write(dir.path()).c_str());
}

}  // namespace kvx_test
