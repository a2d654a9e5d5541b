/*
 * Exercises the pad and linking helpers on small pipelines put together by hand. Elements belong
 * to the pipeline, so the tests hold plain pointers to them, while pads fetched from elements
 * carry references the tests must release. Results are judged by return codes, by the number of
 * elements in the pipeline and, for the converter chain, by running it to its end.
 */
#include "player/playback/graph/graph_helpers.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

namespace {

// The bin takes over the new element's floating reference, so the returned pointer is borrowed and
// good only while the element stays in the bin.
GstElement* Add(GstElement* bin, const char* factory, const char* name) {
    GstElement* element = gst_element_factory_make(factory, name);
    gst_bin_add(GST_BIN(bin), element);
    return element;
}

class GraphHelpersTest : public testing::Test {
  protected:
    void SetUp() override { mGraph = GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))); }
    void TearDown() override {
        // Elements must be back in the NULL state before their last reference goes, and a test may
        // leave the pipeline playing.
        gst_element_set_state(mGraph, GST_STATE_NULL);
        gst_object_unref(mGraph);
    }
    GstBin* Bin() { return GST_BIN(mGraph); }
    GstElement* mGraph = nullptr;
};

TEST_F(GraphHelpersTest, UnconnectedPinIsTheFirstFreeOfItsDirection) {
    GstElement* tee = Add(mGraph, "tee", "tee");
    GstElement* sink = Add(mGraph, "fakesink", "sink");
    // A tee has no source pads until they are requested; with the first linked below, the second
    // is the only free output.
    GstPad* first = gst_element_request_pad_simple(tee, "src_%u");
    GstPad* second = gst_element_request_pad_simple(tee, "src_%u");
    GstPad* in = gst_element_get_static_pad(sink, "sink");
    ASSERT_EQ(gst_pad_link(first, in), GST_PAD_LINK_OK);

    GstPad* pin = nullptr;
    ASSERT_EQ(GetUnconnectedPin(tee, PINDIR_OUTPUT, &pin), S_OK);
    EXPECT_EQ(pin, second);
    gst_object_unref(pin);
    ASSERT_EQ(GetUnconnectedPin(tee, PINDIR_INPUT, &pin), S_OK);
    EXPECT_EQ(GST_PAD_DIRECTION(pin), GST_PAD_SINK);
    gst_object_unref(pin);

    EXPECT_EQ(GetUnconnectedPin(sink, PINDIR_INPUT, &pin), E_FAIL);
    // The pointer still held the pad released above, so null here shows that a failed search
    // clears it.
    EXPECT_EQ(pin, nullptr);
    EXPECT_EQ(GetUnconnectedPin(sink, PINDIR_OUTPUT, &pin), E_FAIL);
    EXPECT_EQ(GetUnconnectedPin(nullptr, PINDIR_OUTPUT, &pin), E_FAIL);
    EXPECT_EQ(pin, nullptr);
    for (GstPad* pad : {first, second, in}) gst_object_unref(pad);
}

GstElement* AddCapsFilter(GstElement* bin, const char* name, const char* caps) {
    GstElement* filter = Add(bin, "capsfilter", name);
    GstCaps* parsed = gst_caps_from_string(caps);
    g_object_set(filter, "caps", parsed, nullptr);
    gst_caps_unref(parsed);
    return filter;
}

TEST_F(GraphHelpersTest, ConnectInsertsAConverterOnlyWhereFormatsMayDiffer) {
    GstElement* source = Add(mGraph, "videotestsrc", "src");
    // One buffer makes the source end the stream by itself, so the wait for EOS below can finish.
    g_object_set(source, "num-buffers", 1, nullptr);
    GstElement* yuv = AddCapsFilter(mGraph, "yuv", "video/x-raw,format=I420,width=64,height=48");
    GstElement* anyYuv = AddCapsFilter(mGraph, "any-yuv", "video/x-raw,format=I420");
    GstElement* rgb = AddCapsFilter(mGraph, "rgb", "video/x-raw,format=BGRx");
    GstElement* sink = Add(mGraph, "fakesink", "sink");
    ASSERT_TRUE(gst_element_link(source, yuv));

    ASSERT_EQ(ConnectFilters(Bin(), yuv, anyYuv), S_OK);
    // Five elements were added above. I420 to I420 links directly and leaves 5; I420 to BGRx needs
    // a converter, making 6; the sink takes any format, so the count stays 6.
    EXPECT_EQ(GST_BIN_NUMCHILDREN(mGraph), 5);
    ASSERT_EQ(ConnectFilters(Bin(), anyYuv, rgb), S_OK);
    EXPECT_EQ(GST_BIN_NUMCHILDREN(mGraph), 6);
    ASSERT_EQ(ConnectFilters(Bin(), rgb, sink), S_OK);
    EXPECT_EQ(GST_BIN_NUMCHILDREN(mGraph), 6);
    // Both pads of each element are taken now.
    EXPECT_EQ(ConnectFilters(Bin(), anyYuv, rgb), E_FAIL);

    // The chain negotiates and carries the frame to its end.
    gst_element_set_state(mGraph, GST_STATE_PLAYING);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(mGraph));
    // An error ends the wait too, so a failed negotiation shows as the wrong message type; null
    // means five seconds passed with neither.
    GstMessage* end = gst_bus_timed_pop_filtered(
        bus, 5 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(GST_MESSAGE_TYPE(end), GST_MESSAGE_EOS);
    gst_message_unref(end);
    gst_object_unref(bus);
}

TEST_F(GraphHelpersTest, RemoveDownstreamTakesEverythingBelowDepthFirst) {
    GstElement* source = Add(mGraph, "videotestsrc", "src");
    GstElement* tee = Add(mGraph, "tee", "tee");
    GstElement* left = Add(mGraph, "queue", "left");
    GstElement* leftSink = Add(mGraph, "fakesink", "left-sink");
    GstElement* right = Add(mGraph, "fakesink", "right-sink");
    ASSERT_TRUE(gst_element_link_many(source, tee, left, leftSink, nullptr));
    ASSERT_TRUE(gst_element_link(tee, right));

    RemoveDownstream(Bin(), tee);
    // Of the five elements, the source and the tee itself remain; both branches are gone.
    EXPECT_EQ(GST_BIN_NUMCHILDREN(mGraph), 2);
    GstPad* pin = nullptr;
    EXPECT_EQ(GetUnconnectedPin(tee, PINDIR_INPUT, &pin), E_FAIL);  // upstream stays
    RemoveDownstream(nullptr, tee);
    RemoveDownstream(Bin(), nullptr);
    EXPECT_EQ(GST_BIN_NUMCHILDREN(mGraph), 2);
}

}  // namespace
