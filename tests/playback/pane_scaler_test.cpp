// The pane scaler on its own: a 640x480 test picture from ffmpeg pushed
// through it for shown sizes that take each of its ways (the decoded size,
// one halving, two halvings with and without a last step), compared with
// ffmpeg's own conversion of the same picture scaled with area averaging.
#include "player/playback/video/pane_scaler.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <mutex>

namespace korvo::playback {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

QByteArray Ffmpeg(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-nostdin"} + arguments);
    if (!ffmpeg.waitForStarted(10000)) return {};
    ffmpeg.write(input);
    ffmpeg.closeWriteChannel();
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) return {};
    return ffmpeg.readAllStandardOutput();
}

// ffmpeg's test picture (colour bars, a gradient, moving shapes, text) as
// I420.
QByteArray TestPicture() {
    return Ffmpeg({"-f", "lavfi", "-i", QString("testsrc2=size=%1x%2").arg(kWidth).arg(kHeight),
                   "-frames:v", "1", "-pix_fmt", "yuv420p", "-f", "rawvideo", "-"});
}

// The picture as RGB at `width` x `height`, by ffmpeg.
QByteArray Reference(const QByteArray& i420, int width, int height) {
    return Ffmpeg({"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s",
                   QString("%1x%2").arg(kWidth).arg(kHeight), "-i", "-", "-vf",
                   QString("scale=%1:%2:flags=area").arg(width).arg(height), "-pix_fmt", "rgb24",
                   "-f", "rawvideo", "-"},
                  i420);
}

struct Scaled {
    int width = 0;
    int height = 0;
    QByteArray rgb;  // packed, 3 bytes a pixel
};

// appsink hands its buffers over behind GLib's futex locks, which
// ThreadSanitizer does not see; a probe on its input takes this lock on
// the streaming thread once the scaler has written the picture, and the
// reader takes it after pulling, so that the hand-over is seen.
GstPadProbeReturn PassedOn(GstPad*, GstPadProbeInfo*, gpointer handOver) {
    std::lock_guard<std::mutex> passed(*static_cast<std::mutex*>(handOver));
    return GST_PAD_PROBE_OK;
}

// The picture through appsrc ! pane scaler ! appsink, the scaler told the
// shown size first.
Scaled ThroughScaler(const QByteArray& i420, int shownWidth, int shownHeight) {
    std::mutex handOver;
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    GstElement* scaler = MakePaneScaler(nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, scaler, sink, nullptr);
    gst_element_link_many(source, scaler, sink, nullptr);
    GstPad* sinkInput = gst_element_get_static_pad(sink, "sink");
    gst_pad_add_probe(sinkInput, GST_PAD_PROBE_TYPE_BUFFER, PassedOn, &handOver, nullptr);
    gst_object_unref(sinkInput);
    SetShownSize(scaler, shownWidth, shownHeight);
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "I420", "width",
                                        G_TYPE_INT, kWidth, "height", G_TYPE_INT, kHeight,
                                        "framerate", GST_TYPE_FRACTION, 25, 1, nullptr);
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
    gst_caps_unref(caps);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBuffer* buffer = gst_buffer_new_memdup(i420.constData(), static_cast<gsize>(i420.size()));
    GST_BUFFER_PTS(buffer) = 0;
    gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    gst_app_src_end_of_stream(GST_APP_SRC(source));

    Scaled scaled;
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND);
    { std::lock_guard<std::mutex> taken(handOver); }
    GstVideoInfo info;
    GstVideoFrame frame;
    if (sample != nullptr && gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_BGRx &&
        gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) {
        scaled.width = GST_VIDEO_FRAME_WIDTH(&frame);
        scaled.height = GST_VIDEO_FRAME_HEIGHT(&frame);
        const auto* bytes = static_cast<const char*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        for (int y = 0; y < scaled.height; ++y) {
            for (int x = 0; x < scaled.width; ++x) {
                const char* bgrx = bytes + y * stride + x * 4;
                scaled.rgb.append(bgrx[2]).append(bgrx[1]).append(bgrx[0]);
            }
        }
        gst_video_frame_unmap(&frame);
    }
    if (sample != nullptr) gst_sample_unref(sample);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return scaled;
}

double MeanDifference(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size() || a.isEmpty()) return 255.0;
    double sum = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        sum += std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]));
    return sum / static_cast<double>(a.size());
}

struct ShownCase {
    const char* name;
    int shownWidth;
    int shownHeight;
    int width;  // what comes out
    int height;
    double limit = 6.0;  // mean difference from ffmpeg's picture
};

class PaneScalerTest : public testing::TestWithParam<ShownCase> {};

TEST_P(PaneScalerTest, GivesThePictureAtTheShownSize) {
    const ShownCase& c = GetParam();
    const QByteArray picture = TestPicture();
    ASSERT_EQ(picture.size(), kWidth * kHeight * 3 / 2) << "ffmpeg made no test picture";
    const Scaled scaled = ThroughScaler(picture, c.shownWidth, c.shownHeight);
    ASSERT_EQ(scaled.width, c.width);
    ASSERT_EQ(scaled.height, c.height);
    // At the decoded size only the colour formulas' rounding differs (0.63
    // on this picture); scaled, ffmpeg's area averaging differs by up to
    // four on its fine text. A smeared, shifted or garbled picture, or
    // colours off by a wrong factor, are far beyond.
    EXPECT_LT(MeanDifference(scaled.rgb, Reference(picture, c.width, c.height)), c.limit);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PaneScalerTest,
    testing::Values(ShownCase{"NothingShownYet", 0, 0, 640, 480, 1.5},
                    ShownCase{"LargerThanThreeQuarters", 500, 375, 640, 480, 1.5},
                    ShownCase{"OneHalvingAndANearStep", 319, 239, 319, 239},
                    ShownCase{"ExactlyHalf", 320, 240, 320, 240},
                    ShownCase{"TwoHalvings", 160, 120, 160, 120},
                    ShownCase{"OneHalvingAndALinearStep", 200, 150, 200, 150},
                    ShownCase{"Portrait", 180, 240, 180, 240}),
    [](const testing::TestParamInfo<ShownCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvo::playback
