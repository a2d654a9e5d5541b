// The recorder's channel byte: where it lies, what it may hold and what the
// user is told when it holds more. The splitter checks it when it opens a
// recording, the player before it splits one, kvxsplit --info shows it.
#include <sys/types.h>

#include "splitter/read/kvx_file.h"

namespace {

// File offset of the byte, inside the recorder's own Padding Object.
constexpr off_t kChannelByteOffset = 649;
// 0..3 name the channel that owns the sound, 4 none.
constexpr int kMaxChannelDefinition = 4;

}  // namespace

const char kvx_channel_definition_message[] =
    "The Audio channel definition isn't correct, please check it !";

int kvx_check_channel_byte(FILE* f, kvx_channel_byte* byte) {
    if (f == nullptr || byte == nullptr) return KVX_ERROR_INTERNAL;
    int raw = 0;
    if (fseeko(f, kChannelByteOffset, SEEK_SET) == 0) {
        const int c = std::fgetc(f);
        if (c != EOF) raw = c;  // a shorter file reads as 0
    }
    std::clearerr(f);
    byte->raw = raw;
    byte->definition = raw & 0x0F;
    if (byte->definition > kMaxChannelDefinition) return KVX_ERROR_INVALID_VALUE;
    return fseeko(f, 0, SEEK_SET) == 0 ? KVX_SUCCESS : KVX_ERROR_SEEK;
}
