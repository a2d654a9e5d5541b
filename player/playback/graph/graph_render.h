// Completing a chain from an output pad to a renderer, as a graph "renders a
// pin": renderers already in the graph are preferred.
#pragma once

#include <gst/gst.h>

#include "platform/com/hresult.h"

namespace korvo::playback {

class FrameSlot;

inline constexpr char kVideoRenderName[] = "Video Render";
// The element that converts a channel's pictures to RGB at their shown size.
inline constexpr char kScalerName[] = "Pane Scaler";
inline constexpr char kAudioRenderName[] = "Audio Render";
inline constexpr char kVolumeName[] = "Volume";

// Raw video goes to the graph's "Video Render" when its input is free, else
// to a new video renderer showing into `frames`. Raw audio goes through
// conversion and a volume element named "Volume" to the graph's "Audio
// Render" when its input is free, else to the default sound sink. May run on
// a streaming thread (pads that appear while playing).
HRESULT RenderPin(GstBin* graph, GstPad* pad, FrameSlot* frames);

}  // namespace korvo::playback
