// Makes the rotation element for a filter object, making sure GStreamer is
// up and knows the element's factory even when the module was loaded by
// class identifier rather than found on GST_PLUGIN_PATH.
#pragma once

#include <gst/gst.h>

namespace korvo::turnfilter {

// A new element with a floating reference, or null when GStreamer cannot be
// initialised.
GstElement* NewTurnElement();

}  // namespace korvo::turnfilter
