// The inputs of the mosaic's pipeline, each added to the export's bin and
// linked to the compositor (pictures) or the muxer (sound). Each branch
// carries its own timing in pad probes (see mosaic_timing.h): a file is
// read from its start (or the key picture given), its data before the
// range is dropped, what overlaps the range is stamped with the output's
// time, and the file ends once it is past the range. The probes run on
// the branch's streaming thread and own their state.
#pragma once

#include <gst/gst.h>

#include <string>

#include "platform/com/unknown.h"
#include "player/playback/export/mosaic_request.h"
#include "player/playback/export/mosaic_timing.h"

namespace korvo::playback {

struct MosaicRate {
    int num = 25;
    int den = 1;
};

// source ! decoder ! (rotation) ! scale into the quadrant ! compositor.
// `filter` receives the rotation filter's object (one reference, the
// caller's) when the channel is turned. False, with `error`, when an
// element is missing or cannot be linked.
bool AddChannelBranch(GstBin* graph, GstElement* compositor, const MosaicChannel& channel,
                      const OutputSpan& span, IUnknown** filter, std::string& error);

// Black frames for the whole range at the output's rate, under every
// channel: the mosaic lasts the range even where no channel has a picture.
bool AddBackground(GstBin* graph, GstElement* compositor, long frames, const MosaicRate& rate,
                   std::string& error);

// sound source ! convert ! silence before the sound begins ! AAC ! muxer.
// False, with nothing added, when the sound cannot be read or no AAC
// encoder is installed.
bool AddSoundBranch(GstBin* graph, GstElement* mux, const std::string& path, const OutputSpan& span,
                    std::string& error);

// Helpers of the branches' probes and builders:
// a file's time segment, in a probe's event, replaced by one from 0: the
// output's times are running times. True when the event was one.
bool ReplaceSegment(GstPadProbeInfo* info);
// A new element of `factory` added to `graph`; null when none is installed.
GstElement* AddElement(GstBin* graph, const char* factory);

}  // namespace korvo::playback
