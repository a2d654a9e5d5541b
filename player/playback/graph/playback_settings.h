// Settings of the playback engine, read from the environment so that a user
// or a test can change them without rebuilding:
//   KORVO_MPEG4_DECODER         element factory of the MPEG-4 video decoder
//                               (default "avdec_mpeg4")
//   KORVO_DECODER_DOWNLOAD_URL  page offered when that decoder is missing
//   KORVO_AUDIO_SINK            sound sink when no device was chosen
//                               (default "autoaudiosink"; "fakeaudiosink"
//                               keeps real time without a sound card)
//   KORVO_FULL_SIZE_PICTURES    "1": every picture is converted at its
//                               decoded size and scaled while painting,
//                               also in small panes (for comparisons)
#pragma once

#include <string>

namespace korvo::playback {

std::string Mpeg4DecoderName();
std::string DecoderDownloadUrl();
std::string DefaultAudioSinkName();
bool FullSizePictures();

}  // namespace korvo::playback
