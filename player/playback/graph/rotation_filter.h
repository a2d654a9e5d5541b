// The rotation filter of the TurnFilter module, made by its class identifier
// through the component object layer (nothing of the module is linked in).
#pragma once

#include <gst/gst.h>

#include "platform/com/unknown.h"

namespace korvo::playback {

// The filter object (one reference) and its element (one reference of the
// caller's). E_FAIL or the creation's failure when either cannot be had;
// both outputs are null then.
HRESULT CreateRotationFilter(IUnknown** filter, GstElement** element);

// Reads the filter's mode and sets `mode`, as a graph does after adding the
// filter. False when the filter does not answer IRotation.
bool ApplyRotation(IUnknown* filter, int mode);

}  // namespace korvo::playback
