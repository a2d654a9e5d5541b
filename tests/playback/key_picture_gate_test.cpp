// The key picture gate on a pad pair of its own: events and buffers pushed
// as a demuxer would, a seek sent up as a sink would, and what reaches the
// decoder's side read there.
#include "player/playback/graph/key_picture_gate.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using korvo::playback::KeyPictureGate;

constexpr GstClockTime kFrame = 40 * GST_MSECOND;

// A demuxer's source pad linked to a decoder's sink pad, with the gate on
// the sink pad; what passes the gate is kept.
class GatePads : public ::testing::Test {
  protected:
    void SetUp() override {
        m_pipeline = gst_pipeline_new(nullptr);
        m_src = gst_pad_new("src", GST_PAD_SRC);
        m_sink = gst_pad_new("sink", GST_PAD_SINK);
        gst_pad_set_event_function(m_src, &GatePads::Upstream);
        gst_pad_set_chain_function(m_sink, &GatePads::Chain);
        gst_pad_set_event_function(m_sink, &GatePads::Event);
        gst_pad_set_element_private(m_sink, this);
        ASSERT_EQ(gst_pad_link(m_src, m_sink), GST_PAD_LINK_OK);
        gst_pad_set_active(m_src, TRUE);
        gst_pad_set_active(m_sink, TRUE);
        m_gate = std::make_unique<KeyPictureGate>(m_pipeline);
        m_gate->Attach(m_sink);
        Push(gst_event_new_stream_start("gate-test"));
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        Push(gst_event_new_segment(&segment));
    }

    void TearDown() override {
        gst_pad_set_active(m_src, FALSE);
        gst_pad_set_active(m_sink, FALSE);
        m_gate.reset();
        gst_object_unref(m_src);
        gst_object_unref(m_sink);
        gst_object_unref(m_pipeline);
    }

    void Push(GstEvent* event) { gst_pad_push_event(m_src, event); }

    void PushPicture(GstClockTime pts, bool key) {
        GstBuffer* buffer = gst_buffer_new();
        GST_BUFFER_PTS(buffer) = pts;
        GST_BUFFER_DURATION(buffer) = kFrame;
        if (!key) GST_BUFFER_FLAG_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
        gst_pad_push(m_src, buffer);
    }

    // A flushing seek to `target` sent up from the decoder's side, as a
    // sink would; its number.
    guint32 SeekUp(GstClockTime target) {
        GstEvent* seek = gst_event_new_seek(
            1.0, GST_FORMAT_TIME,
            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
            GST_SEEK_TYPE_SET, static_cast<gint64>(target), GST_SEEK_TYPE_NONE, -1);
        const guint32 seqnum = gst_event_get_seqnum(seek);
        gst_pad_push_event(m_sink, seek);
        return seqnum;
    }

    // What the demuxer answers a seek with: the flush and the segment from
    // where it was sent, under the seek's number.
    void FlushAndSegment(guint32 seqnum, GstClockTime from) {
        GstEvent* start = gst_event_new_flush_start();
        gst_event_set_seqnum(start, seqnum);
        Push(start);
        GstEvent* stop = gst_event_new_flush_stop(TRUE);
        gst_event_set_seqnum(stop, seqnum);
        Push(stop);
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        segment.start = from;
        segment.time = from;
        segment.position = from;
        GstEvent* event = gst_event_new_segment(&segment);
        gst_event_set_seqnum(event, seqnum);
        Push(event);
    }

    static GstFlowReturn Chain(GstPad* pad, GstObject*, GstBuffer* buffer) {
        auto* self = static_cast<GatePads*>(gst_pad_get_element_private(pad));
        self->m_passed.push_back(GST_BUFFER_PTS(buffer));
        gst_buffer_unref(buffer);
        return GST_FLOW_OK;
    }

    static gboolean Upstream(GstPad*, GstObject*, GstEvent* event) {
        gst_event_unref(event);
        return TRUE;
    }

    static gboolean Event(GstPad* pad, GstObject*, GstEvent* event) {
        auto* self = static_cast<GatePads*>(gst_pad_get_element_private(pad));
        if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            const GstSegment* segment = nullptr;
            gst_event_parse_segment(event, &segment);
            self->m_segmentStart = segment->start;
            self->m_segmentTime = segment->time;
        }
        gst_event_unref(event);
        return TRUE;
    }

    GstElement* m_pipeline = nullptr;
    GstPad* m_src = nullptr;
    GstPad* m_sink = nullptr;
    std::unique_ptr<KeyPictureGate> m_gate;
    std::vector<GstClockTime> m_passed;
    GstClockTime m_segmentStart = GST_CLOCK_TIME_NONE;
    GstClockTime m_segmentTime = GST_CLOCK_TIME_NONE;
};

// The decoder reads from the key picture before the target, and the
// segment it is given begins at the target: what lies before is not shown.
TEST_F(GatePads, SeekReadsFromBeforeAndShowsFromTheTarget) {
    const GstClockTime target = 210 * GST_MSECOND;
    const guint32 seek = SeekUp(target);
    FlushAndSegment(seek, 0);
    EXPECT_EQ(m_segmentStart, target);
    EXPECT_EQ(m_segmentTime, target);
    PushPicture(0, true);
    PushPicture(kFrame, false);
    EXPECT_EQ(m_passed.size(), 2u);
}

// Playing at 2.4 s, a seek back to 0.21 s: pictures of the old position
// still on their way reach the gate after the seek has gone up and before
// its flush comes down. They lie past the target, but the seek has not
// been served by them: its segment must still begin at the target, or the
// pane would show the key picture at 0 for the one asked.
TEST_F(GatePads, PicturesBeforeTheFlushDoNotServeTheSeek) {
    PushPicture(2400 * GST_MSECOND, true);
    const GstClockTime target = 210 * GST_MSECOND;
    const guint32 seek = SeekUp(target);
    PushPicture(2440 * GST_MSECOND, false);
    PushPicture(2480 * GST_MSECOND, false);
    FlushAndSegment(seek, 0);
    EXPECT_EQ(m_segmentStart, target);
    EXPECT_EQ(m_segmentTime, target);
}

// After a flush, predicted pictures wait for a key picture.
TEST_F(GatePads, AfterAFlushOnlyAKeyPictureStarts) {
    const guint32 seek = SeekUp(0);
    FlushAndSegment(seek, 0);
    PushPicture(0, false);
    PushPicture(kFrame, true);
    PushPicture(2 * kFrame, false);
    EXPECT_EQ(m_passed, (std::vector<GstClockTime>{kFrame, 2 * kFrame}));
}

}  // namespace
