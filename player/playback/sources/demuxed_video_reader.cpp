/*
 * Joins the container source to an appsink in a new pipeline, which owns both; the caller owns the
 * pipeline, and the returned sink pointer is borrowed from it.
 */
#include "player/playback/sources/demuxed_video_reader.h"

#include "player/playback/sources/media_sources.h"

namespace korvo::playback {

GstElement* MakeDemuxedVideoReader(const std::string& path, const char* name, guint maxBuffers,
                                   GstAppSink** sink) {
    GstElement* source = MakeContainerSource(path, "video");
    GstElement* appsink = gst_element_factory_make("appsink", nullptr);
    if (source == nullptr || appsink == nullptr) {
        // A new element's reference is floating; sinking it first makes it ours to drop.
        if (source != nullptr) gst_object_unref(gst_object_ref_sink(source));
        if (appsink != nullptr) gst_object_unref(gst_object_ref_sink(appsink));
        return nullptr;
    }
    // Without sync, frames come as fast as they are read, not at clock pace.
    g_object_set(appsink, "sync", FALSE, "max-buffers", maxBuffers, "enable-last-sample", FALSE,
                 nullptr);
    GstElement* pipeline = gst_pipeline_new(name);
    gst_bin_add_many(GST_BIN(pipeline), source, appsink, nullptr);
    gst_element_link(source, appsink);
    *sink = GST_APP_SINK(appsink);
    return pipeline;
}

}  // namespace korvo::playback
