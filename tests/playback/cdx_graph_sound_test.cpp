/*
 * Plays WAV files through a graph and checks it against outside measures: the file's probed
 * length, the wall clock, the pipeline's own position, and properties read from elements inside
 * the pipeline. The fixture attaches the start group first, since CreateGraph refuses without one.
 * Tests then create a graph, render a file into it, and only after that run it, seek or set the
 * volume. TearDown calls DestroyGraph even where a test never created the fixture's graph.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/graph_render.h"
#include "player/playback/graph/start_group.h"
#include "tests/playback/test_support.h"

namespace korvo::playback {
namespace {

using test::Media;
using test::PipelinePosition;
using test::Spin;
using test::WaitFor;

// Starts from -1, so that a failed reading cannot pass for a position at the start of the file.
double Position(CDXGraph& graph) {
    double seconds = -1;
    EXPECT_TRUE(graph.GetPositionSeconds(seconds));
    return seconds;
}

class SoundTest : public testing::Test {
  protected:
    SoundTest() { mGraph.SetStartGroup(&mStarts); }
    void TearDown() override { mGraph.DestroyGraph(); }
    // Declared before the graph, so that it outlives the graph pointing to it.
    StartGroup mStarts;
    CDXGraph mGraph;
};

TEST_F(SoundTest, WavPlaysInRealTimeWithRightDurationAndSeeks) {
    ASSERT_TRUE(mGraph.CreateGraph(nullptr));
    ASSERT_TRUE(mGraph.RenderChannelFile(Media("long/Audio1.wav")));
    EXPECT_FALSE(mGraph.mIsContainer);
    const double length = test::ProbeDuration(Media("long/Audio1.wav"));
    EXPECT_NEAR(mGraph.GetDurationSeconds(), length, 0.001);
    EXPECT_EQ(mGraph.mDuration, mGraph.GetDurationSeconds());
    double queried = 0;
    ASSERT_TRUE(mGraph.QueryDurationSeconds(queried));
    EXPECT_EQ(queried, mGraph.mDuration);

    QElapsedTimer wall;
    wall.start();
    mGraph.Run();
    Spin(1000);
    EXPECT_TRUE(test::InRealTime(PipelinePosition(mGraph.mGraph), wall.elapsed() / 1000.0));
    mGraph.Pause();
    ASSERT_TRUE(mGraph.SeekToSeconds(12.5));
    EXPECT_TRUE(test::SettlesAt(mGraph.mGraph, 12.5));
    // The graph's own reading agrees with its pipeline.
    EXPECT_NEAR(Position(mGraph), 12.5, 0.001);
    ASSERT_TRUE(mGraph.SeekToSeconds(8.0));
    wall.restart();
    mGraph.Run();
    Spin(1000);
    // 8.0 is the seek target, so the difference is what has played since Run, about 1 s after
    // Spin(1000).
    EXPECT_TRUE(test::InRealTime(PipelinePosition(mGraph.mGraph) - 8.0, wall.elapsed() / 1000.0));
}

TEST_F(SoundTest, EndComesAfterTheFileLengthNotBefore) {
    ASSERT_TRUE(mGraph.CreateGraph(nullptr));
    ASSERT_TRUE(mGraph.RenderChannelFile(Media("short/Audio1.wav")));
    const double length = test::ProbeDuration(Media("short/Audio1.wav"));
    EXPECT_NEAR(mGraph.GetDurationSeconds(), length, 0.001);
    QElapsedTimer clock;
    clock.start();
    mGraph.Run();
    // ProcessGraphEvents returns 2 once it has handled the end; the checks below then find the
    // graph paused and back at zero.
    ASSERT_TRUE(WaitFor([&] { return mGraph.ProcessGraphEvents() == 2; }, 4000));
    // Not before the file's length has passed, and not much after.
    EXPECT_TRUE(test::InRealTime(length, clock.elapsed() / 1000.0));
    EXPECT_TRUE(mGraph.IsPaused());
    EXPECT_TRUE(test::SettlesAt(mGraph.mGraph, 0.0));
    EXPECT_EQ(Position(mGraph), 0.0);
}

TEST_F(SoundTest, VolumeIsHundredthsOfADecibel) {
    ASSERT_TRUE(mGraph.CreateGraph(nullptr));
    ASSERT_TRUE(mGraph.RenderChannelFile(Media("long/Audio1.wav")));
    GstElement* volume = gst_bin_get_by_name(GST_BIN(mGraph.mGraph), kVolumeName);
    ASSERT_NE(volume, nullptr);
    // The gain is 10^(level / 2000): -2000 is -20 dB and gives 0.1, -600 gives 0.501187. The
    // lowest level, -10000, counts as silence, with gain 0 and mute set, not the 0.00001 of the
    // formula.
    struct Case {
        long asked;
        long level;
        double gain;
        bool mute;
    };
    // Levels outside the range end at its bounds.
    for (const Case& c : {Case{-2000, -2000, 0.1, false}, Case{0, 0, 1.0, false},
                          Case{-10000, -10000, 0.0, true}, Case{-600, -600, 0.501187, false},
                          Case{-20000, -10000, 0.0, true}, Case{500, 0, 1.0, false}}) {
        mGraph.SetVolume(c.asked);
        EXPECT_EQ(mGraph.GetVolume(), c.level) << c.asked;
        double gain = -1;
        gboolean mute = FALSE;
        g_object_get(volume, "volume", &gain, "mute", &mute, nullptr);
        EXPECT_NEAR(gain, c.gain, 1e-6) << c.asked;
        EXPECT_EQ(mute != FALSE, c.mute) << c.asked;
    }
    gst_object_unref(volume);
}

TEST_F(SoundTest, ChosenDeviceIsBorrowedAndGivenBack) {
    // Sinking the floating reference makes the test an owner, so leaving the first pipeline does
    // not free the device before the second build.
    GstElement* device =
        GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("fakeaudiosink", nullptr)));
    for (int build = 0; build < 2; ++build) {
        CDXGraph graph;
        graph.SetStartGroup(&mStarts);
        ASSERT_TRUE(graph.CreateGraph(nullptr));
        graph.mpAudioRender = device;
        ASSERT_TRUE(graph.RenderChannelFile(Media("long/Audio1.wav")));
        EXPECT_EQ(GST_OBJECT_PARENT(device), GST_OBJECT(graph.mGraph));
        EXPECT_STREQ(GST_OBJECT_NAME(device), kAudioRenderName);
        graph.Run();
        Spin(300);
        EXPECT_GT(PipelinePosition(graph.mGraph), 0.1);
        graph.DestroyGraph();
        EXPECT_EQ(graph.mpAudioRender, nullptr);
        EXPECT_EQ(GST_OBJECT_PARENT(device), nullptr);
    }
    // Only the test's own reference is left: the two builds neither leaked one nor dropped one too
    // many.
    EXPECT_EQ(GST_OBJECT_REFCOUNT_VALUE(device), 1);
    gst_object_unref(device);
}

}  // namespace
}  // namespace korvo::playback
