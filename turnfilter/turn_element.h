// The GStreamer element of the rotation filter: packed 24- and 32-bit RGB
// in, the same format out, each frame turned or mirrored by the "rotation"
// mode (see rotate_frame.h for the meaning of each mode on screen).
#pragma once

#include <gst/video/gstvideofilter.h>

G_BEGIN_DECLS

#define KORVO_TYPE_TURN_ELEMENT (korvo_turn_element_get_type())
G_DECLARE_FINAL_TYPE(KorvoTurnElement, korvo_turn_element, KORVO, TURN_ELEMENT, GstVideoFilter)

// Factory name under which the plugin registers the element.
#define KORVO_TURN_ELEMENT_FACTORY "turnfilter"

gboolean korvo_turn_element_register(GstPlugin* plugin);

G_END_DECLS
