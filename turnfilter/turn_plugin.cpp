// Entry point through which GStreamer finds the element when it scans the
// library (GST_PLUGIN_PATH). The symbol name follows the file name
// libTurnFilter.so, hence the plugin's name.
#include <gst/gst.h>

#include "turnfilter/turn_element.h"

#define PACKAGE "KorvoMediaPlayer"

namespace {

gboolean PluginInit(GstPlugin* plugin) {
    return korvo_turn_element_register(plugin);
}

}  // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, TurnFilter,
                  "Rotation filter of the Korvo player", PluginInit, "1.0", "Proprietary", PACKAGE,
                  "KorvoMediaPlayer")
