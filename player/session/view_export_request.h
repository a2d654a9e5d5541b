// What "Export view" writes, taken from the session as the window shows
// it: every checked channel with a picture in its quad slot, where its file
// begins on the recording's clock, the rotation its pictures are shown
// with, and the key picture to decode the range from; the recording's
// sound and where it begins. Any command that wants the window's view as a file (the range,
// or the whole recording) starts from this request.
#pragma once

#include <string>

#include "player/playback/export/mosaic_request.h"

namespace korvo::session {

class PlaybackSession;

// The request for [inSeconds, outSeconds) of recording time, without
// target and quality. No channels and no sound when no recording is open.
korvo::playback::MosaicRequest MakeViewExportRequest(const PlaybackSession& session,
                                                     double inSeconds, double outSeconds);

// The whole recording as the trackbar spans it: [0, total).
korvo::playback::MosaicRequest MakeWholeViewExportRequest(const PlaybackSession& session);

// A file name for the export: the recording's name, the range in seconds
// of recording time and ".mp4" ("quad_1.500-2.600s.mp4").
std::string ProposedViewExportName(const PlaybackSession& session, double inSeconds,
                                   double outSeconds);

}  // namespace korvo::session
