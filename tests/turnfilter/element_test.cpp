// The GStreamer element, found through GST_PLUGIN_PATH like any plugin,
// checked against GStreamer's own videoflip for what appears on screen.
#include <gst/check/gstharness.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "gst_test_util.h"

using namespace turnfilter_test;

namespace {

// videoflip's video-direction that shows what each mode shows.
constexpr int kVideoflipDirection[7] = {
    0,  // identity
    1,  // 90r: clockwise
    2,  // 180
    3,  // 90l: counterclockwise
    5,  // vert: upside down
    4,  // horiz: mirror
    6,  // ul-lr: transpose keeping the upper left corner
};

// GoogleTest runs SetUp once before the first test body, so GStreamer is initialised by the time a
// test makes a harness or looks up a factory.
class GstEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { gst_init(nullptr, nullptr); }
};
// Registering at namespace scope makes the call run during static initialisation, before the tests
// start. GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new GstEnvironment);

// The mode is set before any caps are sent, so the first negotiation already works with it. The
// caller owns the harness and has to tear it down.
GstHarness* TurnHarness(int mode) {
    GstHarness* h = gst_harness_new("turnfilter");
    if (h != nullptr) g_object_set(h->element, "rotation", mode, nullptr);
    return h;
}

}  // namespace

// GoogleTest wants unique names made of letters, digits and underscores. Mode 1 with RGB at 37 by
// 23 becomes "Mode1_RGB_37x23".
std::string CaseName(
    const ::testing::TestParamInfo<std::tuple<int, GstVideoFormat, std::pair<int, int>>>& info) {
    const auto& [mode, format, size] = info.param;
    return "Mode" + std::to_string(mode) + "_" + gst_video_format_to_string(format) + "_" +
           std::to_string(size.first) + "x" + std::to_string(size.second);
}

class OnScreen
    : public ::testing::TestWithParam<std::tuple<int, GstVideoFormat, std::pair<int, int>>> {};

// One random frame goes through both elements, and the results must agree in size and in every
// pixel byte.
TEST_P(OnScreen, SameAsVideoflip) {
    const auto& [mode, format, size] = GetParam();
    const GstVideoInfo in = Info(format, size.first, size.second);
    // The seed differs for every pairing of mode and width in the suite: mode 2 at width 37 gives
    // 2 * 131 + 37 = 299.
    GstBuffer* frame = RandomFrame(in, mode * 131 + size.first);

    GstHarness* h = TurnHarness(mode);
    ASSERT_NE(h, nullptr) << "turnfilter not found on GST_PLUGIN_PATH";
    // Pushing gives a buffer reference away, so an extra one is taken here. The call to
    // ThroughVideoflip hands over the last one, which is why the frame is not released afterwards.
    const Output ours = PushOne(h, in, gst_buffer_ref(frame));
    gst_harness_teardown(h);
    const Output theirs = ThroughVideoflip(kVideoflipDirection[mode], in, frame);

    // PushOne leaves info unset when it fails, so both results must be ok before their fields are
    // read.
    ASSERT_TRUE(ours.ok);
    ASSERT_TRUE(theirs.ok);
    EXPECT_EQ(GST_VIDEO_INFO_FORMAT(&ours.info), format);
    EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&ours.info), GST_VIDEO_INFO_WIDTH(&theirs.info));
    EXPECT_EQ(GST_VIDEO_INFO_HEIGHT(&ours.info), GST_VIDEO_INFO_HEIGHT(&theirs.info));
    // The loop below indexes both lists by our row count, so the counts must match first. The rows
    // hold pixel bytes without padding, so a difference in stride between the elements does not
    // matter.
    ASSERT_EQ(ours.rows.size(), theirs.rows.size());
    for (size_t r = 0; r < ours.rows.size(); ++r) {
        ASSERT_EQ(ours.rows[r], theirs.rows[r]) << "row " << r;
    }
}

// RGB rows of 37 and 385 pixels carry padding to 4 bytes; 289 rows is odd.
INSTANTIATE_TEST_SUITE_P(
    ModesFormatsSizes, OnScreen,
    ::testing::Combine(::testing::Range(0, 7),
                       ::testing::Values(GST_VIDEO_FORMAT_RGB, GST_VIDEO_FORMAT_BGRx),
                       ::testing::Values(std::pair{37, 23}, std::pair{385, 289})),
    CaseName);

// A quarter turn must swap the pixel aspect along with the sides, or the picture would look
// stretched. 64x48 with 4:3 pixels is shown as 16:9; 48x64 with 3:4 pixels is shown as 9:16.
TEST(Caps, QuarterTurnsSwapSidesAndAspect) {
    GstHarness* h = TurnHarness(1);
    ASSERT_NE(h, nullptr);
    GstVideoInfo in = Info(GST_VIDEO_FORMAT_BGR, 64, 48);
    GST_VIDEO_INFO_PAR_N(&in) = 4;
    GST_VIDEO_INFO_PAR_D(&in) = 3;
    const Output out = PushOne(h, in, RandomFrame(in, 1));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&out.info), 48);
    EXPECT_EQ(GST_VIDEO_INFO_HEIGHT(&out.info), 64);
    EXPECT_EQ(GST_VIDEO_INFO_PAR_N(&out.info), 3);
    EXPECT_EQ(GST_VIDEO_INFO_PAR_D(&out.info), 4);

    // A new mode while linked renegotiates before the next frame.
    g_object_set(h->element, "rotation", 2, nullptr);
    // No new caps are sent before this push, so the property change alone has to bring about the
    // new negotiation.
    ASSERT_EQ(gst_harness_push(h, RandomFrame(in, 2)), GST_FLOW_OK);
    GstBuffer* next = gst_harness_pull(h);
    ASSERT_NE(next, nullptr);
    gst_buffer_unref(next);
    // The harness's sink pad holds the caps the element last sent. Mode 2 keeps the sides, so the
    // width must return to 64; 48 would mean the caps of mode 1 were still in force.
    GstCaps* caps = gst_pad_get_current_caps(h->sinkpad);
    GstVideoInfo now;
    ASSERT_TRUE(gst_video_info_from_caps(&now, caps));
    EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&now), 64);
    gst_caps_unref(caps);
    gst_harness_teardown(h);
}

// Passing through is judged by the buffer pointer, not by content: in mode 0 the very buffer
// pushed must come out, and in the turning modes a different one.
TEST(Caps, ModeZeroPassesFramesThroughAndModeChangesTakeHold) {
    GstHarness* h = TurnHarness(0);
    ASSERT_NE(h, nullptr);
    const GstVideoInfo in = Info(GST_VIDEO_FORMAT_RGB, 6, 4);
    // The input caps are sent once for the whole test and the harness takes them over, so later
    // changes in the output caps come from the mode alone.
    gst_harness_set_src_caps(h, gst_video_info_to_caps(&in));
    GstBuffer* frame = RandomFrame(in, 5);
    // Each step: the mode, whether the frame itself comes out, and the
    // width that must be agreed.
    const struct {
        int mode;
        bool same;
        int width;
    } steps[] = {{0, true, 6}, {1, false, 4}, {0, true, 6}, {2, false, 6}, {0, true, 6}};
    // Mode 0 is reached once from a mode that swaps the sides and once from one that keeps them.
    // After mode 2 the width is 6 either way, so there the pointer comparison alone shows that
    // passing through has resumed.
    for (const auto& step : steps) {
        g_object_set(h->element, "rotation", step.mode, nullptr);
        // The test keeps its own reference through the loop. The frame's address therefore cannot
        // be reused for a new buffer, which the pointer comparison relies on.
        ASSERT_EQ(gst_harness_push(h, gst_buffer_ref(frame)), GST_FLOW_OK);
        GstBuffer* out = gst_harness_pull(h);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out == frame, step.same) << "mode " << step.mode;
        GstCaps* caps = gst_pad_get_current_caps(h->sinkpad);
        GstVideoInfo now;
        ASSERT_TRUE(gst_video_info_from_caps(&now, caps));
        EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&now), step.width) << "mode " << step.mode;
        gst_caps_unref(caps);
        gst_buffer_unref(out);
    }
    gst_buffer_unref(frame);
    gst_harness_teardown(h);
}

// Mode 0 would not need to move any pixel, yet the format must still be refused: the limit lies in
// the accepted caps, not in the turning.
TEST(Caps, YuvIsRefused) {
    GstHarness* h = TurnHarness(0);
    ASSERT_NE(h, nullptr);
    const GstVideoInfo in = Info(GST_VIDEO_FORMAT_I420, 16, 16);
    gst_harness_set_src_caps(h, gst_video_info_to_caps(&in));
    EXPECT_EQ(gst_harness_push(h, RandomFrame(in, 3)), GST_FLOW_NOT_NEGOTIATED);
    gst_harness_teardown(h);
}

// The modes lie just below the range 0 to 6, just above it and far outside. The push must still
// succeed, with the sides unswapped.
TEST(UnknownModes, GiveBlackFramesOfTheInputSize) {
    for (int mode : {-1, 7, 1000}) {
        GstHarness* h = TurnHarness(mode);
        ASSERT_NE(h, nullptr);
        const GstVideoInfo in = Info(GST_VIDEO_FORMAT_RGB, 13, 7);
        const Output out = PushOne(h, in, RandomFrame(in, 4));
        gst_harness_teardown(h);
        ASSERT_TRUE(out.ok) << mode;
        EXPECT_EQ(GST_VIDEO_INFO_WIDTH(&out.info), 13);
        EXPECT_EQ(GST_VIDEO_INFO_HEIGHT(&out.info), 7);
        for (const auto& row : out.rows) {
            // In RGB, black is zero in every byte. The input is random, so a frame merely passed
            // through would not pass for black.
            ASSERT_EQ(row, std::vector<std::uint8_t>(row.size(), 0)) << mode;
        }
    }
}

// Automatic use is ruled out in two ways: the filter must be missing from the candidate list, and
// a running decodebin must not add it.
TEST(Plugin, RankNoneAndNeverAutoPlugged) {
    GstElementFactory* factory = gst_element_factory_find("turnfilter");
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory)), GST_RANK_NONE);
    EXPECT_STREQ(gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_LONGNAME),
                 "Korvo Rotate Filter");

    // decodebin picks from this list; the filter is not on it.
    GList* candidates = gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODABLE,
                                                              GST_RANK_MARGINAL);
    for (GList* l = candidates; l != nullptr; l = l->next) {
        EXPECT_STRNE(GST_OBJECT_NAME(l->data), "turnfilter");
    }
    gst_plugin_feature_list_free(candidates);

    // An RGB stream that decodebin must convert to another RGB layout: it
    // finds nothing to plug, and never the filter.
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(
        "videotestsrc num-buffers=2 ! video/x-raw,format=RGB,width=32,height=24 ! "
        "decodebin name=d caps=video/x-raw,format=BGRx ! fakesink",
        &error);
    ASSERT_NE(pipeline, nullptr) << (error ? error->message : "");
    bool plugged = false;
    GstElement* decodebin = gst_bin_get_by_name(GST_BIN(pipeline), "d");
    // The signal reports elements added at any depth inside decodebin. It is connected before the
    // pipeline starts, so additions made while it starts are seen too. The lambda captures
    // nothing, which lets it become a plain callback, and the flag travels as user data.
    g_signal_connect(decodebin, "deep-element-added",
                     G_CALLBACK(+[](GstBin*, GstBin*, GstElement* e, gpointer flag) {
                         GstElementFactory* f = gst_element_get_factory(e);
                         // An element need not come from a factory, so a null result is passed
                         // over.
                         if (f && g_strcmp0(GST_OBJECT_NAME(f), "turnfilter") == 0) {
                             *static_cast<bool*>(flag) = true;
                         }
                     }),
                     &plugged);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Either end of stream or an error will do, since what matters is which elements were added.
    // The limit of ten seconds turns a stuck pipeline into a failed test.
    GstMessage* msg = gst_bus_timed_pop_filtered(
        bus, 10 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    EXPECT_NE(msg, nullptr);
    if (msg) gst_message_unref(msg);
    // Going to NULL stops the streaming threads, so the callback can no longer write the flag when
    // it is read. Elements must also be in this state before their last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    EXPECT_FALSE(plugged);
    gst_object_unref(bus);
    gst_object_unref(decodebin);
    gst_object_unref(pipeline);
}
