// Frames per second of the rotation element beside GStreamer's videoflip
// doing the same work and beside a plain memcpy of the frame, for every
// mode, 640x480 and 1920x1080, 24- and 32-bit RGB. The frame routine alone
// is shown too, to tell its cost from GStreamer's per-buffer overhead.
//
//   turnfilter_bench [seconds-per-figure]     (default 0.3)
// Each figure is the best of several slices taken in turn with the others
// of its row, since the machine may be busy with other work.
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "turnfilter/rotate_frame.h"

using korvo::turnfilter::ConstPlane;
using korvo::turnfilter::FrameDesc;
using korvo::turnfilter::Plane;
using korvo::turnfilter::RotateFrame;
using korvo::turnfilter::SwapsSides;
using Clock = std::chrono::steady_clock;

namespace {

double gSeconds = 0.3;
constexpr int kRounds = 6;

// Frames per second of `step` over one short slice of time.
template <typename Step>
double SliceRate(Step& step, double seconds) {
    long frames = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        for (int i = 0; i < 4; ++i) step();
        frames += 4;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    return frames / elapsed;
}

// The machine is shared, so each candidate of a row is timed in turn over
// several rounds and keeps its best slice: the least disturbed figure.
template <typename... Steps>
std::array<double, sizeof...(Steps)> BestRates(Steps&... steps) {
    std::array<double, sizeof...(Steps)> best{};
    (..., [&] {
        for (int i = 0; i < 3; ++i) steps();
    }());  // warm caches and pools
    for (int round = 0; round < kRounds; ++round) {
        size_t i = 0;
        (..., [&] {
            best[i] = std::max(best[i], SliceRate(steps, gSeconds / kRounds));
            ++i;
        }());
    }
    return best;
}

GstBuffer* Frame(const GstVideoInfo& info) {
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&info), nullptr);
    GstMapInfo map;
    gst_buffer_map(buffer, &map, GST_MAP_WRITE);
    for (gsize i = 0; i < map.size; ++i) map.data[i] = static_cast<guint8>(i * 31 + i / 7);
    gst_buffer_unmap(buffer, &map);
    return buffer;
}

// One frame through a harness: pushed, pulled and dropped.
struct HarnessStep {
    HarnessStep(const char* factory, const char* property, int value, const GstVideoInfo& info,
                GstBuffer* frame)
        : h(gst_harness_new(factory)), frame(frame) {
        g_object_set(h->element, property, value, nullptr);
        gst_harness_set_src_caps(h, gst_video_info_to_caps(&info));
    }
    ~HarnessStep() { gst_harness_teardown(h); }
    void operator()() {
        gst_harness_push(h, gst_buffer_ref(frame));
        gst_buffer_unref(gst_harness_pull(h));
    }
    GstHarness* h;
    GstBuffer* frame;
};

struct MemcpyStep {
    explicit MemcpyStep(const GstVideoInfo& info) : a(GST_VIDEO_INFO_SIZE(&info), 1), b(a.size()) {}
    void operator()() {
        std::memcpy(b.data(), a.data(), a.size());
        asm volatile("" : : "r"(b.data()) : "memory");
    }
    std::vector<guint8> a, b;
};

// The routine as the element calls it: bottom-up views of default strides.
struct RoutineStep {
    RoutineStep(const GstVideoInfo& in, int mode) {
        const bool swap = SwapsSides(mode);
        GstVideoInfo out;
        gst_video_info_set_format(&out, GST_VIDEO_INFO_FORMAT(&in),
                                  swap ? GST_VIDEO_INFO_HEIGHT(&in) : GST_VIDEO_INFO_WIDTH(&in),
                                  swap ? GST_VIDEO_INFO_WIDTH(&in) : GST_VIDEO_INFO_HEIGHT(&in));
        src.assign(GST_VIDEO_INFO_SIZE(&in), 1);
        dst.resize(GST_VIDEO_INFO_SIZE(&out));
        const gssize is = GST_VIDEO_INFO_PLANE_STRIDE(&in, 0);
        const gssize os = GST_VIDEO_INFO_PLANE_STRIDE(&out, 0);
        desc = FrameDesc{GST_VIDEO_INFO_WIDTH(&in), GST_VIDEO_INFO_HEIGHT(&in),
                         GST_VIDEO_INFO_COMP_PSTRIDE(&in, 0), mode};
        s = ConstPlane{src.data() + (GST_VIDEO_INFO_HEIGHT(&in) - 1) * is, -is};
        d = Plane{dst.data() + (GST_VIDEO_INFO_HEIGHT(&out) - 1) * os, -os};
    }
    void operator()() {
        RotateFrame(s, desc, d);
        asm volatile("" : : "r"(dst.data()) : "memory");
    }
    std::vector<guint8> src, dst;
    FrameDesc desc;
    ConstPlane s{};
    Plane d{};
};

constexpr int kVideoflipDirection[7] = {0, 1, 2, 3, 5, 4, 6};

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) gSeconds = std::atof(argv[1]);
    setenv("GST_PLUGIN_PATH", TURNFILTER_PLUGIN_DIR, 0);
    setenv("GST_REGISTRY", BENCH_GST_REGISTRY, 0);
    gst_init(&argc, &argv);
    if (gst_element_factory_find("turnfilter") == nullptr) {
        std::fprintf(stderr, "turnfilter not found on GST_PLUGIN_PATH\n");
        return 1;
    }

    struct Case {
        int width, height;
        GstVideoFormat format;
    };
    const Case cases[] = {{640, 480, GST_VIDEO_FORMAT_RGB},
                          {640, 480, GST_VIDEO_FORMAT_BGRx},
                          {1920, 1080, GST_VIDEO_FORMAT_RGB},
                          {1920, 1080, GST_VIDEO_FORMAT_BGRx}};
    int misses = 0;
    std::printf("%-16s %4s %10s %10s %10s %10s %8s  %s\n", "frame", "mode", "memcpy", "routine",
                "element", "videoflip", "ratio", "target");
    for (const Case& c : cases) {
        GstVideoInfo info;
        gst_video_info_set_format(&info, c.format, c.width, c.height);
        GST_VIDEO_INFO_FPS_N(&info) = 25;
        GST_VIDEO_INFO_FPS_D(&info) = 1;
        GstBuffer* frame = Frame(info);
        for (int mode = 0; mode < 7; ++mode) {
            MemcpyStep memcpyStep(info);
            RoutineStep routineStep(info, mode);
            HarnessStep ours("turnfilter", "rotation", mode, info, frame);
            HarnessStep flip("videoflip", "video-direction", kVideoflipDirection[mode], info,
                             frame);
            const auto [copy, routine, element, videoflip] =
                BestRates(memcpyStep, routineStep, ours, flip);

            // Mode 0 is held against memcpy, every other mode against videoflip.
            const double ratio = mode == 0 ? element / copy : element / videoflip;
            const double target = mode == 0 ? 0.9 : 1.5;
            const bool met = ratio >= target;
            misses += !met;
            char name[32];
            std::snprintf(name, sizeof name, "%dx%d %s", c.width, c.height,
                          gst_video_format_to_string(c.format));
            std::printf("%-16s %4d %10.0f %10.0f %10.0f %10.0f %8.2f  %s %.1fx %s\n", name, mode,
                        copy, routine, element, videoflip, ratio, met ? "met" : "MISSED", target,
                        mode == 0 ? "memcpy" : "videoflip");
        }
        gst_buffer_unref(frame);
    }
    std::printf("frames per second; %d target(s) missed\n", misses);
    return 0;
}
