#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <memory>
#include <vector>

#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/graph_render.h"
#include "player/playback/graph/start_group.h"
#include "tests/playback/test_support.h"

namespace korvo::playback {
namespace {

using test::InRealTime;
using test::Media;
using test::PipelineHeading;
using test::PipelinePosition;
using test::SettlesAt;
using test::Spin;
using test::WaitFor;

constexpr double kFrame = 0.04;

double Seconds(const QElapsedTimer& wall) {
    return wall.elapsed() / 1000.0;
}

// Whether the graph has no start, pause or preroll on its way any more.
bool Settled(CDXGraph& graph) {
    return WaitFor([&] {
        return gst_element_get_state(graph.mGraph, nullptr, nullptr, 0) == GST_STATE_CHANGE_SUCCESS;
    });
}

// Holds back every frame on its way to the renderer while it lives, so that
// a preroll cannot end.
class FrameBlock {
  public:
    explicit FrameBlock(CDXGraph& graph) {
        GstElement* renderer = gst_bin_get_by_name(GST_BIN(graph.mGraph), kVideoRenderName);
        mPad = gst_element_get_static_pad(renderer, "sink");
        gst_object_unref(renderer);
        mProbe = gst_pad_add_probe(
            mPad,
            static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_BLOCK),
            [](GstPad*, GstPadProbeInfo*, gpointer) { return GST_PAD_PROBE_OK; }, nullptr, nullptr);
    }
    ~FrameBlock() {
        gst_pad_remove_probe(mPad, mProbe);
        gst_object_unref(mPad);
    }

  private:
    GstPad* mPad;
    gulong mProbe;
};

// Makes every frame take `ms` on its way to the renderer while it lives, as
// a decoder that cannot keep up on a loaded machine does.
class FrameDelay {
  public:
    FrameDelay(CDXGraph& graph, int ms) {
        GstElement* renderer = gst_bin_get_by_name(GST_BIN(graph.mGraph), kVideoRenderName);
        mPad = gst_element_get_static_pad(renderer, "sink");
        gst_object_unref(renderer);
        // The delay travels as the probe's data pointer itself: the
        // streaming thread reads nothing this thread wrote.
        mProbe = gst_pad_add_probe(
            mPad, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad*, GstPadProbeInfo*, gpointer delay) {
                g_usleep(GPOINTER_TO_UINT(delay));
                return GST_PAD_PROBE_OK;
            },
            GUINT_TO_POINTER(ms * 1000), nullptr);
    }
    ~FrameDelay() {
        gst_pad_remove_probe(mPad, mProbe);
        gst_object_unref(mPad);
    }

  private:
    GstPad* mPad;
    gulong mProbe;
};

class TransportTest : public testing::Test {
  protected:
    CDXGraph& Open(const std::string& name) { return Open(name, &mGroup); }
    CDXGraph& Open(const std::string& name, StartGroup* group) {
        auto graph = std::make_unique<CDXGraph>();
        graph->SetStartGroup(group);
        EXPECT_TRUE(graph->CreateGraph(nullptr));
        EXPECT_TRUE(graph->RenderChannelFile(Media(name)));
        mGraphs.push_back(std::move(graph));
        return *mGraphs.back();
    }
    void TearDown() override {
        for (auto& graph : mGraphs) {
            graph->SetEventWindow(nullptr);
            graph->DestroyGraph();
        }
    }
    StartGroup mGroup;
    std::vector<std::unique_ptr<CDXGraph>> mGraphs;
};

TEST_F(TransportTest, RunPauseStopAndAccurateSeek) {
    CDXGraph& graph = Open("long/Video1.kvx");
    EXPECT_TRUE(SettlesAt(graph.mGraph, 0.0));
    QElapsedTimer wall;
    wall.start();
    graph.Run();
    Spin(1000);
    EXPECT_TRUE(InRealTime(PipelinePosition(graph.mGraph), Seconds(wall)));

    graph.Pause();
    ASSERT_TRUE(Settled(graph));
    const double held = PipelinePosition(graph.mGraph);
    Spin(300);
    EXPECT_NEAR(PipelinePosition(graph.mGraph), held, 0.001);
    // The graph's own reading agrees with its pipeline.
    double seconds = -1;
    ASSERT_TRUE(graph.GetPositionSeconds(seconds));
    EXPECT_NEAR(seconds, held, kFrame);

    // A seek between two frames lands exactly.
    EXPECT_TRUE(graph.SeekToSeconds(12.5));
    EXPECT_TRUE(SettlesAt(graph.mGraph, 12.5));
    EXPECT_TRUE(graph.IsPaused());

    // Stopping keeps the place.
    graph.Stop();
    EXPECT_TRUE(SettlesAt(graph.mGraph, 12.5));
}

// A time before the file's start: the pipeline waits at the start, the
// graph reads the time still to go, and once running the file begins that
// much later.
TEST_F(TransportTest, ATimeBeforeTheStartBeginsTheFileThatMuchLater) {
    CDXGraph& graph = Open("long/Video1.kvx");
    ASSERT_TRUE(graph.SeekToSeconds(-0.8));
    EXPECT_TRUE(SettlesAt(graph.mGraph, 0.0));
    double seconds = 0.0;
    ASSERT_TRUE(graph.GetPositionSeconds(seconds));
    EXPECT_NEAR(seconds, -0.8, 0.001);

    QElapsedTimer wall;
    wall.start();
    graph.Run();
    Spin(400);
    ASSERT_TRUE(graph.GetPositionSeconds(seconds));
    EXPECT_LT(seconds, 0.0);
    EXPECT_TRUE(InRealTime(seconds + 0.8, Seconds(wall)));
    Spin(1000);
    // The stream itself has begun, 0.8 s behind the clock.
    EXPECT_TRUE(InRealTime(PipelinePosition(graph.mGraph) + 0.8, Seconds(wall)));
    ASSERT_TRUE(graph.GetPositionSeconds(seconds));
    EXPECT_TRUE(InRealTime(seconds + 0.8, Seconds(wall)));
}

// A stream that falls behind the clock stops at an earlier frame than the
// clock had reached when the pause was asked for; the graph then reads the
// frame its pipeline holds, not the clock at the pause.
TEST_F(TransportTest, PauseOfALaggingStreamReadsTheHeldFrame) {
    CDXGraph& graph = Open("long/Video1.kvx");
    FrameDelay slow(graph, 60);
    QElapsedTimer wall;
    wall.start();
    graph.Run();
    Spin(1000);
    graph.Pause();
    const double asked = Seconds(wall);
    ASSERT_TRUE(Settled(graph));
    const double held = PipelinePosition(graph.mGraph);
    // The fixture's lag: a third of the frames could not be shown in time.
    EXPECT_LT(held, asked - 0.2);
    double seconds = -1;
    ASSERT_TRUE(graph.GetPositionSeconds(seconds));
    EXPECT_NEAR(seconds, held, 0.001);
}

// Each step, then what the graph says and what its pipeline does.
struct StateStep {
    const char* name;
    void (CDXGraph::*step)();
    bool running;
    bool paused;
    bool stopped;
    GstState pipeline;
};

TEST_F(TransportTest, StateQuestionsAreAnsweredByThePipeline) {
    CDXGraph& graph = Open("long/Video1.kvx");
    const StateStep steps[] = {
        {"run", &CDXGraph::Run, true, false, false, GST_STATE_PLAYING},
        {"pause", &CDXGraph::Pause, false, true, false, GST_STATE_PAUSED},
        {"stop", &CDXGraph::Stop, false, false, true, GST_STATE_PAUSED},
        {"pause a stopped graph", &CDXGraph::Pause, false, true, false, GST_STATE_PAUSED},
        {"run again", &CDXGraph::Run, true, false, false, GST_STATE_PLAYING},
        {"run twice", &CDXGraph::Run, true, false, false, GST_STATE_PLAYING},
        {"stop a running graph", &CDXGraph::Stop, false, false, true, GST_STATE_PAUSED},
        {"stop twice", &CDXGraph::Stop, false, false, true, GST_STATE_PAUSED},
    };
    EXPECT_TRUE(graph.IsStopped());
    EXPECT_EQ(PipelineHeading(graph.mGraph), GST_STATE_PAUSED);
    for (const StateStep& s : steps) {
        (graph.*s.step)();
        // On its way counts already ...
        EXPECT_EQ(graph.IsRunning(), s.running) << s.name;
        EXPECT_EQ(graph.IsPaused(), s.paused) << s.name;
        EXPECT_EQ(graph.IsStopped(), s.stopped) << s.name;
        // ... and is where the pipeline arrives.
        ASSERT_TRUE(WaitFor([&] { return PipelineHeading(graph.mGraph) == s.pipeline; })) << s.name;
        ASSERT_TRUE(Settled(graph)) << s.name;
        EXPECT_EQ(graph.IsRunning(), s.running) << s.name;
        EXPECT_EQ(graph.IsPaused(), s.paused) << s.name;
        EXPECT_EQ(graph.IsStopped(), s.stopped) << s.name;
    }
}

TEST_F(TransportTest, RefusedStartIsNotReportedAndCanBeAskedAgain) {
    CDXGraph& graph = Open("long/Video1.kvx");
    // An element that cannot open its file makes the pipeline refuse to
    // change state.
    GstElement* broken = gst_element_factory_make("filesrc", "broken");
    g_object_set(broken, "location", "/nonexistent/korvo", nullptr);
    ASSERT_TRUE(gst_bin_add(GST_BIN(graph.mGraph), broken));
    graph.Run();
    Spin(300);
    EXPECT_FALSE(graph.IsRunning());
    EXPECT_TRUE(graph.IsStopped());
    EXPECT_NE(PipelineHeading(graph.mGraph), GST_STATE_PLAYING);
    EXPECT_EQ(PipelinePosition(graph.mGraph), 0.0);

    gst_element_set_state(broken, GST_STATE_NULL);
    gst_bin_remove(GST_BIN(graph.mGraph), broken);
    QElapsedTimer wall;
    wall.start();
    graph.Run();
    Spin(700);
    EXPECT_TRUE(graph.IsRunning());
    EXPECT_TRUE(InRealTime(PipelinePosition(graph.mGraph), Seconds(wall)));
}

TEST_F(TransportTest, SeekWhileRunningGoesOnRunning) {
    CDXGraph& graph = Open("long/Video1.kvx");
    graph.Run();
    Spin(300);
    QElapsedTimer wall;
    wall.start();
    ASSERT_TRUE(graph.SeekToSeconds(5.0));
    EXPECT_TRUE(graph.IsRunning());
    Spin(700);
    EXPECT_EQ(PipelineHeading(graph.mGraph), GST_STATE_PLAYING);
    EXPECT_TRUE(InRealTime(PipelinePosition(graph.mGraph) - 5.0, Seconds(wall)));
}

TEST_F(TransportTest, CompletionIsAnnouncedAndLeavesTheGraphPausedAtZero) {
    CDXGraph& graph = Open("short/Video1.kvx");
    test::NotifyCounter owner;
    ASSERT_TRUE(graph.SetEventWindow(&owner));
    EXPECT_EQ(graph.ProcessGraphEvents(), 1);
    graph.SeekToSeconds(1.0);
    graph.Run();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(WaitFor([&] { return owner.count > 0; }, 5000));
    // One second was left to play, in real time.
    EXPECT_GT(clock.elapsed(), 800);
    EXPECT_EQ(graph.ProcessGraphEvents(), 2);
    EXPECT_TRUE(graph.IsPaused());
    EXPECT_TRUE(SettlesAt(graph.mGraph, 0.0));
    EXPECT_EQ(PipelineHeading(graph.mGraph), GST_STATE_PAUSED);
    EXPECT_EQ(graph.ProcessGraphEvents(), 1);

    // Without a window the events still queue, unannounced.
    graph.SetEventWindow(nullptr);
    graph.SeekToSeconds(1.8);
    graph.Run();
    Spin(800);
    EXPECT_EQ(owner.count, 1);
    EXPECT_EQ(graph.ProcessGraphEvents(), 2);
    EXPECT_TRUE(graph.IsPaused());
    EXPECT_TRUE(SettlesAt(graph.mGraph, 0.0));
}

TEST_F(TransportTest, GraphsStartedTogetherShareClockAndBaseTime) {
    CDXGraph& first = Open("long/Video1.kvx", &mGroup);
    CDXGraph& second = Open("long/Video1.kvx", &mGroup);
    CDXGraph& sound = Open("long/Audio1.wav", &mGroup);
    // Different amounts of decoding before each first picture.
    first.SeekToSeconds(3.0);
    second.SeekToSeconds(3.96);
    second.SeekToSeconds(3.0);
    QElapsedTimer wall;
    wall.start();
    for (CDXGraph* graph : {&first, &second, &sound}) graph->Run();
    Spin(1500);
    const GstClockTime base = gst_element_get_base_time(first.mGraph);
    EXPECT_EQ(gst_element_get_base_time(second.mGraph), base);
    EXPECT_EQ(gst_element_get_base_time(sound.mGraph), base);
    GstClock* clock = gst_pipeline_get_clock(GST_PIPELINE(first.mGraph));
    GstClock* soundClock = gst_pipeline_get_clock(GST_PIPELINE(sound.mGraph));
    EXPECT_EQ(clock, soundClock);
    gst_object_unref(clock);
    gst_object_unref(soundClock);
    const double a = PipelinePosition(first.mGraph);
    const double b = PipelinePosition(second.mGraph);
    const double c = PipelinePosition(sound.mGraph);
    EXPECT_NEAR(a, b, kFrame);
    EXPECT_NEAR(a - 3.0, c, kFrame);
    EXPECT_TRUE(InRealTime(c, Seconds(wall)));
}

// A graph whose preroll cannot end holds back its own group only.
TEST_F(TransportTest, GroupsDoNotWaitForEachOther) {
    struct Case {
        bool sameGroup;
        bool otherMoves;
    };
    StartGroup otherGroup;
    for (const Case& c : {Case{false, true}, Case{true, false}}) {
        CDXGraph& held = Open("long/Video1.kvx", &mGroup);
        CDXGraph& other = Open("long/Video1.kvx", c.sameGroup ? &mGroup : &otherGroup);
        FrameBlock block(held);
        held.SeekToSeconds(2.0);
        QElapsedTimer wall;
        wall.start();
        held.Run();
        other.Run();
        Spin(1000);
        EXPECT_NE(PipelineHeading(held.mGraph), GST_STATE_PLAYING) << c.sameGroup;
        if (c.otherMoves) {
            EXPECT_TRUE(InRealTime(PipelinePosition(other.mGraph), Seconds(wall)));
        } else {
            EXPECT_EQ(PipelinePosition(other.mGraph), 0.0);
        }
        held.DestroyGraph();
    }
}

// A pipeline that fails while it prerolls never finishes its state change;
// its error, not the group's safety timeout, lets the others start.
TEST_F(TransportTest, AnErrorWhilePrerollingDoesNotHoldBackTheGroup) {
    CDXGraph& failing = Open("long/Video1.kvx");
    CDXGraph& other = Open("long/Video1.kvx");
    FrameBlock block(failing);
    failing.SeekToSeconds(2.0);
    failing.Run();
    other.Run();
    Spin(300);
    EXPECT_EQ(PipelinePosition(other.mGraph), 0.0);

    GstElement* renderer = gst_bin_get_by_name(GST_BIN(failing.mGraph), kVideoRenderName);
    QElapsedTimer wall;
    wall.start();
    GST_ELEMENT_ERROR(renderer, STREAM, FAILED, ("test failure"), (nullptr));
    gst_object_unref(renderer);
    Spin(1000);
    EXPECT_EQ(PipelineHeading(other.mGraph), GST_STATE_PLAYING);
    EXPECT_TRUE(InRealTime(PipelinePosition(other.mGraph), Seconds(wall)));
    failing.DestroyGraph();
}

// Every graph starts through a group: without one it is not even made, and
// one whose group has gone refuses to start.
TEST(GraphWithoutGroupTest, IsNotCreatedAndDoesNotStart) {
    CDXGraph alone;
    EXPECT_FALSE(alone.CreateGraph(nullptr));
    EXPECT_EQ(alone.mGraph, nullptr);

    CDXGraph orphan;
    {
        StartGroup group;
        orphan.SetStartGroup(&group);
        ASSERT_TRUE(orphan.CreateGraph(nullptr));
        ASSERT_TRUE(orphan.RenderChannelFile(Media("long/Video1.kvx")));
    }
    orphan.Run();
    Spin(500);
    EXPECT_FALSE(orphan.IsRunning());
    EXPECT_NE(PipelineHeading(orphan.mGraph), GST_STATE_PLAYING);
    EXPECT_EQ(PipelinePosition(orphan.mGraph), 0.0);
    orphan.DestroyGraph();
}

}  // namespace
}  // namespace korvo::playback
