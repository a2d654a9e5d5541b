/*
 * Each setting is looked up again on every call through one shared helper and returned as a fresh
 * string; nothing is cached.
 */
#include "player/playback/graph/playback_settings.h"

#include <cstdlib>

namespace korvo::playback {
namespace {

std::string FromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    // Null must be ruled out before the dereference; a variable set to nothing counts as unset.
    return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

std::string Mpeg4DecoderName() {
    return FromEnvironment("KORVO_MPEG4_DECODER", "avdec_mpeg4");
}

std::string DecoderDownloadUrl() {
    return FromEnvironment("KORVO_DECODER_DOWNLOAD_URL",
                           "https://packages.debian.org/bookworm/gstreamer1.0-libav");
}

std::string DefaultAudioSinkName() {
    return FromEnvironment("KORVO_AUDIO_SINK", "autoaudiosink");
}

bool FullSizePictures() {
    // Exact match: "true" or "01" reads as false.
    return FromEnvironment("KORVO_FULL_SIZE_PICTURES", "0") == "1";
}

}  // namespace korvo::playback
