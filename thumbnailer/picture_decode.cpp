#include "thumbnailer/picture_decode.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>

#include "splitter/read/kvx_result.h"
#include "thumbnailer/thumb_result.h"

namespace korvo::thumbnailer {

namespace {

constexpr char kPipeline[] =
    "appsrc name=src format=time caps=video/mpeg,mpegversion=4,systemstream=false "
    "! avdec_mpeg4 ! videoconvert ! video/x-raw,format=RGB ! appsink name=sink sync=false";
// A lone picture decodes in milliseconds; this only bounds a stuck decoder.
constexpr GstClockTime kPullTimeout = 5 * GST_SECOND;

// Copies the sample's frame into `picture`, row by row past the stride.
int CopyFrame(GstSample* sample, RgbPicture* picture) {
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) return kThumbDecodeFailed;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
        return kThumbDecodeFailed;
    const int w = GST_VIDEO_FRAME_WIDTH(&frame);
    const int h = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const auto* rows = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    picture->width = w;
    picture->height = h;
    picture->rgb.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        std::memcpy(picture->rgb.data() + static_cast<size_t>(y) * w * 3, rows + y * stride,
                    static_cast<size_t>(w) * 3);
    gst_video_frame_unmap(&frame);
    if (w <= 0 || h <= 0) return kThumbDecodeFailed;
    return KVX_SUCCESS;
}

// Pushes the picture and the end of the stream: the decoder gives its
// picture out at the latest when it drains.
bool Feed(GstElement* src, const std::vector<uint8_t>& bytes) {
    GstBuffer* buffer = gst_buffer_new_memdup(bytes.data(), bytes.size());
    GST_BUFFER_PTS(buffer) = 0;
    if (gst_app_src_push_buffer(GST_APP_SRC(src), buffer) != GST_FLOW_OK) return false;
    return gst_app_src_end_of_stream(GST_APP_SRC(src)) == GST_FLOW_OK;
}

// One decoder running on one picture.
struct Decoder {
    GstElement* pipeline = nullptr;
    GstElement* sink = nullptr;
};

// Builds and starts a decoder and gives it the picture. False when any
// step fails; what was made is left in `d` for Release.
bool Start(const std::vector<uint8_t>& bytes, Decoder* d) {
    if (bytes.empty()) return false;
    GError* error = nullptr;
    d->pipeline = gst_parse_launch(kPipeline, &error);
    // A missing element still gives a pipeline, with an error beside it.
    if (error != nullptr) {
        g_error_free(error);
        return false;
    }
    if (d->pipeline == nullptr) return false;
    d->sink = gst_bin_get_by_name(GST_BIN(d->pipeline), "sink");
    GstElement* src = gst_bin_get_by_name(GST_BIN(d->pipeline), "src");
    const bool started =
        src != nullptr && d->sink != nullptr &&
        gst_element_set_state(d->pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE &&
        Feed(src, bytes);
    if (src != nullptr) gst_object_unref(src);
    return started;
}

int Finish(Decoder* d, RgbPicture* picture) {
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(d->sink), kPullTimeout);
    if (sample == nullptr) return kThumbDecodeFailed;
    const int rc = CopyFrame(sample, picture);
    gst_sample_unref(sample);
    return rc;
}

void Release(Decoder* d) {
    if (d->pipeline != nullptr) gst_element_set_state(d->pipeline, GST_STATE_NULL);
    if (d->sink != nullptr) gst_object_unref(d->sink);
    if (d->pipeline != nullptr) gst_object_unref(d->pipeline);
    *d = Decoder{};
}

}  // namespace

int DecodeKeyPictures(const std::vector<const std::vector<uint8_t>*>& inputs,
                      std::vector<RgbPicture>* pictures) {
    std::vector<Decoder> decoders(inputs.size());
    pictures->assign(inputs.size(), RgbPicture{});
    int rc = KVX_SUCCESS;
    for (size_t i = 0; i < inputs.size() && rc >= 0; ++i)
        if (!Start(*inputs[i], &decoders[i])) rc = kThumbDecodeFailed;
    for (size_t i = 0; i < inputs.size() && rc >= 0; ++i)
        rc = Finish(&decoders[i], &(*pictures)[i]);
    for (Decoder& d : decoders) Release(&d);
    return rc;
}

}  // namespace korvo::thumbnailer
