// Reviewing footage with one graph: other speeds (the frames that reach the
// renderer and the sound that reaches the sink), the neighbouring picture
// times a frame step goes to, and the magnification of a video window.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/graph_render.h"
#include "player/playback/video/picture_zoom.h"
#include "player/playback/graph/start_group.h"
#include "tests/playback/test_support.h"

namespace korvo::playback {
namespace {

using test::Media;
using test::Spin;

constexpr char kLong[] = "long/Video1.kvx";
constexpr char kLongSound[] = "long/Audio1.wav";
constexpr double kFrame = 0.04;
// The last picture the graph can show: the file's final one (13.16 s) stands
// at the very end of the demuxer's segment, which leaves it out.
constexpr double kLastFrame = 13.12;

// What passes a pad: the buffers' stream times and lengths, and whether any
// carried a non-zero byte.
class PadWatch {
  public:
    // The probe may run on the streaming thread before the constructor
    // returns; mLock, held while it is added, hands it the members made here.
    explicit PadWatch(GstElement* element) : mPad(gst_element_get_static_pad(element, "sink")) {
        std::lock_guard<std::mutex> hold(mLock);
        mProbe =
            gst_pad_add_probe(mPad, GST_PAD_PROBE_TYPE_BUFFER, &PadWatch::OnBuffer, this, nullptr);
    }
    ~PadWatch() {
        gst_pad_remove_probe(mPad, mProbe);
        gst_object_unref(mPad);
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(mLock);
        mTimes.clear();
        mLength = 0;
        mSound = false;
    }
    // Media seconds covered by the buffers' times since the last Clear.
    double TimeSpan() {
        std::lock_guard<std::mutex> hold(mLock);
        if (mTimes.size() < 2) return 0.0;
        const auto [low, high] = std::minmax_element(mTimes.begin(), mTimes.end());
        return static_cast<double>(*high - *low) / GST_SECOND;
    }
    // Seconds of data (the buffers' own lengths) since the last Clear.
    double DataSeconds() {
        std::lock_guard<std::mutex> hold(mLock);
        return static_cast<double>(mLength) / GST_SECOND;
    }
    bool Sound() {
        std::lock_guard<std::mutex> hold(mLock);
        return mSound;
    }

  private:
    static GstPadProbeReturn OnBuffer(GstPad*, GstPadProbeInfo* info, gpointer self) {
        static_cast<PadWatch*>(self)->Note(GST_PAD_PROBE_INFO_BUFFER(info));
        return GST_PAD_PROBE_OK;
    }
    void Note(GstBuffer* buffer) {
        GstMapInfo map;
        bool loud = false;
        if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            loud = std::any_of(map.data, map.data + map.size, [](guint8 b) { return b != 0; });
            gst_buffer_unmap(buffer, &map);
        }
        std::lock_guard<std::mutex> hold(mLock);
        if (GST_BUFFER_PTS_IS_VALID(buffer)) mTimes.push_back(GST_BUFFER_PTS(buffer));
        if (GST_BUFFER_DURATION_IS_VALID(buffer)) mLength += GST_BUFFER_DURATION(buffer);
        mSound = mSound || loud;
    }

    GstPad* mPad;
    gulong mProbe = 0;
    std::mutex mLock;
    std::vector<GstClockTime> mTimes;
    GstClockTime mLength = 0;
    bool mSound = false;
};

GstElement* Renderer(CDXGraph& graph) {
    return gst_bin_get_by_name(GST_BIN(graph.mGraph), kVideoRenderName);
}

GstElement* SoundSink(CDXGraph& graph) {
    GstIterator* sinks = gst_bin_iterate_sinks(GST_BIN(graph.mGraph));
    GValue item = G_VALUE_INIT;
    GstElement* sink = nullptr;
    if (gst_iterator_next(sinks, &item) == GST_ITERATOR_OK) {
        sink = GST_ELEMENT(g_value_dup_object(&item));
        g_value_unset(&item);
    }
    gst_iterator_free(sinks);
    return sink;
}

class ReviewTest : public testing::Test {
  protected:
    CDXGraph& Open(const char* name) {
        mGraph.SetStartGroup(&mStarts);
        EXPECT_TRUE(mGraph.CreateGraph(nullptr));
        EXPECT_TRUE(mGraph.RenderChannelFile(Media(name)));
        return mGraph;
    }
    void TearDown() override { mGraph.DestroyGraph(); }
    // Plays for `wallSeconds` after a settling moment; the watch sees only
    // the measured stretch. Returns the wall seconds measured.
    double Measure(PadWatch& watch, double wallSeconds) {
        mGraph.Run();
        Spin(500);
        watch.Clear();
        QElapsedTimer wall;
        wall.start();
        Spin(static_cast<int>(wallSeconds * 1000));
        return wall.elapsed() / 1000.0;
    }

    StartGroup mStarts;
    CDXGraph mGraph;
};

// The pictures that reach the renderer advance `rate` times as fast as the
// wall clock (within a broad band: a loaded machine may start late or skip).
TEST_F(ReviewTest, PicturesFollowTheRate) {
    Open(kLong);
    GstElement* renderer = Renderer(mGraph);
    ASSERT_NE(renderer, nullptr);
    PadWatch watch(renderer);
    gst_object_unref(renderer);
    for (double rate : {0.25, 2.0, 4.0, 1.0}) {
        ASSERT_TRUE(mGraph.SetRate(rate, 1.0)) << rate;
        const double wall = Measure(watch, rate > 2.0 ? 1.5 : 2.0);
        const double pace = watch.TimeSpan() / wall;
        EXPECT_GT(pace, rate * 0.6) << rate;
        EXPECT_LT(pace, rate * 1.25) << rate;
        // The position the window reads follows the same pace.
        double position = 0.0;
        ASSERT_TRUE(mGraph.GetPositionSeconds(position));
        EXPECT_GT(position, 1.0 + wall * rate * 0.6) << rate;
        mGraph.Pause();
    }
}

// A seek keeps the rate; a refused rate changes nothing.
TEST_F(ReviewTest, SeeksKeepTheRate) {
    Open(kLong);
    GstElement* renderer = Renderer(mGraph);
    PadWatch watch(renderer);
    gst_object_unref(renderer);
    EXPECT_FALSE(mGraph.SetRate(0.0, 1.0));
    EXPECT_FALSE(mGraph.SetRate(-2.0, 1.0));
    ASSERT_TRUE(mGraph.SetRate(2.0, 1.0));
    ASSERT_TRUE(mGraph.SeekToSeconds(3.0));
    const double wall = Measure(watch, 2.0);
    EXPECT_GT(watch.TimeSpan() / wall, 2.0 * 0.6);
    // Paused, the position stays where the clock left it, at the rate.
    mGraph.Pause();
    double held = 0.0;
    ASSERT_TRUE(mGraph.GetPositionSeconds(held));
    EXPECT_GT(held, 3.0 + wall * 2.0 * 0.6);
    Spin(300);
    double later = 0.0;
    ASSERT_TRUE(mGraph.GetPositionSeconds(later));
    EXPECT_NEAR(later, held, kFrame);
}

// Up to twice the speed the sound is heard with its pitch kept: the sink
// gets about one second of sound per second while the file moves faster.
// Beyond that it is silent, and the level set by the user comes back.
TEST_F(ReviewTest, SoundKeepsPitchAndFallsSilentAboveTwice) {
    struct Case {
        double rate;
        bool heard;
    };
    Open(kLongSound);
    GstElement* sink = SoundSink(mGraph);
    ASSERT_NE(sink, nullptr);
    PadWatch watch(sink);
    gst_object_unref(sink);
    for (const Case& c : {Case{2.0, true}, Case{0.5, true}, Case{4.0, false}, Case{1.0, true}}) {
        ASSERT_TRUE(mGraph.SetRate(c.rate, 1.0)) << c.rate;
        const double wall = Measure(watch, 2.0);
        EXPECT_NEAR(watch.DataSeconds() / wall, 1.0, 0.35) << c.rate;
        double position = 0.0;
        ASSERT_TRUE(mGraph.GetPositionSeconds(position));
        EXPECT_GT(position, 1.0 + wall * c.rate * 0.6) << c.rate;
        EXPECT_EQ(watch.Sound(), c.heard) << c.rate;
        EXPECT_EQ(mGraph.GetVolume(), 0) << c.rate;
        mGraph.Pause();
    }
}

// Where a frame step goes, read from the file (frames every 40 ms, a key
// picture every second). The picture on show at a time is the last one at
// or before it.
TEST_F(ReviewTest, AdjacentPictureTimes) {
    struct Case {
        double from;
        bool forward;
        bool found;
        double expected;
    };
    Open(kLong);
    const Case cases[] = {
        {1.0, true, true, 1.04},          {1.0, false, true, 0.96},
        {1.02, false, true, 0.96},        {1.02, true, true, 1.04},
        {5.0, false, true, 4.96},         {0.0, false, false, 0.0},
        {0.0, true, true, 0.04},          {kLastFrame, true, false, 0.0},
        {kLastFrame, false, true, 13.08}, {12.0, false, true, 11.96},
        {4.99, false, true, 4.92},
    };
    for (const Case& c : cases) {
        double seconds = -1.0;
        EXPECT_EQ(mGraph.AdjacentPictureSeconds(c.from, c.forward, seconds), c.found)
            << c.from << (c.forward ? " forward" : " back");
        if (c.found) {
            EXPECT_NEAR(seconds, c.expected, 0.0005) << c.from;
        }
    }
}

// Without a time, the step starts from the picture on show, which a seek
// between two pictures leaves on the earlier one.
TEST_F(ReviewTest, StepsStartFromThePictureOnShow) {
    Open(kLong);
    ASSERT_TRUE(mGraph.SeekToSeconds(2.02));
    double seconds = -1.0;
    ASSERT_TRUE(mGraph.AdjacentPictureSeconds(-1.0, false, seconds));
    EXPECT_NEAR(seconds, 1.96, 0.0005);
    ASSERT_TRUE(mGraph.AdjacentPictureSeconds(-1.0, true, seconds));
    EXPECT_NEAR(seconds, 2.04, 0.0005);
    // A sound file has no pictures to step through.
    CDXGraph sound;
    sound.SetStartGroup(&mStarts);
    ASSERT_TRUE(sound.CreateGraph(nullptr));
    ASSERT_TRUE(sound.RenderChannelFile(Media(kLongSound)));
    EXPECT_FALSE(sound.AdjacentPictureSeconds(-1.0, true, seconds));
    sound.DestroyGraph();
}

// The view's share of the picture: zooming in keeps the point under the
// cursor, the view never leaves the picture, eight times at most.
TEST(PictureZoomTest, ZoomAndPan) {
    struct Case {
        const char* name;
        QPointF at;
        double factor;
        QPointF pan;
        QRectF share;
    };
    const Case cases[] = {
        {"centre", {0.5, 0.5}, 2.0, {}, {0.25, 0.25, 0.5, 0.5}},
        {"corner", {0.0, 0.0}, 4.0, {}, {0.0, 0.0, 0.25, 0.25}},
        {"right edge", {1.0, 0.5}, 2.0, {}, {0.5, 0.25, 0.5, 0.5}},
        {"at most eight", {0.5, 0.5}, 100.0, {}, {0.4375, 0.4375, 0.125, 0.125}},
        {"not below one", {0.3, 0.3}, 0.5, {}, {0.0, 0.0, 1.0, 1.0}},
        {"pan", {0.5, 0.5}, 2.0, {0.2, -0.1}, {0.15, 0.3, 0.5, 0.5}},
        {"pan stops at edge", {0.5, 0.5}, 2.0, {-5.0, 5.0}, {0.5, 0.0, 0.5, 0.5}},
    };
    for (const Case& c : cases) {
        PictureZoom zoom;
        zoom.ZoomAt(c.at, c.factor);
        zoom.PanBy(c.pan);
        const QRectF share = zoom.Share();
        EXPECT_NEAR(share.x(), c.share.x(), 1e-9) << c.name;
        EXPECT_NEAR(share.y(), c.share.y(), 1e-9) << c.name;
        EXPECT_NEAR(share.width(), c.share.width(), 1e-9) << c.name;
        EXPECT_NEAR(share.height(), c.share.height(), 1e-9) << c.name;
    }
    // Zooming in further around any point keeps that picture point in place.
    PictureZoom zoom;
    zoom.ZoomAt({0.2, 0.7}, 1.5);
    const QRectF before = zoom.Share();
    const QPointF at(0.8, 0.1);
    const QPointF held(before.x() + at.x() * before.width(), before.y() + at.y() * before.height());
    zoom.ZoomAt(at, 1.7);
    const QRectF after = zoom.Share();
    EXPECT_NEAR(after.x() + at.x() * after.width(), held.x(), 1e-9);
    EXPECT_NEAR(after.y() + at.y() * after.height(), held.y(), 1e-9);
    zoom.Reset();
    EXPECT_EQ(zoom.Share(), QRectF(0, 0, 1, 1));
}

}  // namespace
}  // namespace korvo::playback
