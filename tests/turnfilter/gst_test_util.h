// Small helpers the element and server tests share: pushing one frame
// through an element with GstHarness and comparing frames pixel by pixel.
#pragma once

#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstdint>
#include <string>
#include <vector>

namespace turnfilter_test {

// A frame of `format` with every byte of every pixel drawn from a seed, in
// a buffer with GStreamer's default strides.
inline GstBuffer* RandomFrame(const GstVideoInfo& info, std::uint32_t seed) {
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    std::uint32_t x = seed * 2654435761u + 1;
    for (gsize i = 0; i < map.size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        map.data[i] = static_cast<std::uint8_t>(x);
    }
    gst_buffer_unmap(buffer, &map);
    return buffer;
}

inline GstVideoInfo Info(GstVideoFormat format, int width, int height) {
    GstVideoInfo info;
    gst_video_info_set_format(&info, format, width, height);
    GST_VIDEO_INFO_FPS_N(&info) = 25;
    GST_VIDEO_INFO_FPS_D(&info) = 1;
    return info;
}

// Output of `element` (taken over) for one input frame, with its caps.
struct Output {
    GstVideoInfo info;
    std::vector<std::vector<std::uint8_t>> rows;  // pixel bytes only, no padding
    bool ok = false;
};

inline Output PushOne(GstHarness* h, const GstVideoInfo& in, GstBuffer* frame) {
    Output out;
    GstCaps* caps = gst_video_info_to_caps(&in);
    gst_harness_set_src_caps(h, caps);
    if (gst_harness_push(h, frame) != GST_FLOW_OK) return out;
    GstBuffer* result = gst_harness_pull(h);
    GstCaps* outCaps = gst_pad_get_current_caps(h->sinkpad);
    if (result == nullptr || outCaps == nullptr || !gst_video_info_from_caps(&out.info, outCaps)) {
        if (result) gst_buffer_unref(result);
        if (outCaps) gst_caps_unref(outCaps);
        return out;
    }
    GstVideoFrame vf;
    if (gst_video_frame_map(&vf, &out.info, result, GST_MAP_READ)) {
        const int rowBytes = GST_VIDEO_FRAME_WIDTH(&vf) * GST_VIDEO_FRAME_COMP_PSTRIDE(&vf, 0);
        for (int r = 0; r < GST_VIDEO_FRAME_HEIGHT(&vf); ++r) {
            const auto* row = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&vf, 0)) +
                              r * GST_VIDEO_FRAME_PLANE_STRIDE(&vf, 0);
            out.rows.emplace_back(row, row + rowBytes);
        }
        gst_video_frame_unmap(&vf);
        out.ok = true;
    }
    gst_buffer_unref(result);
    gst_caps_unref(outCaps);
    return out;
}

// The same frame through videoflip with the given video-direction.
inline Output ThroughVideoflip(int direction, const GstVideoInfo& in, GstBuffer* frame) {
    GstHarness* h = gst_harness_new("videoflip");
    g_object_set(h->element, "video-direction", direction, nullptr);
    Output out = PushOne(h, in, frame);
    gst_harness_teardown(h);
    return out;
}

}  // namespace turnfilter_test
