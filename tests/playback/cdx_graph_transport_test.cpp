#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <memory>
#include <vector>

#include "player/playback/cdx_graph.h"
#include "player/playback/start_group.h"
#include "tests/playback/test_support.h"

namespace korvo::playback {
namespace {

using test::InRealTime;
using test::Media;
using test::Spin;
using test::WaitFor;

constexpr double kFrame = 0.04;

double Position(CDXGraph& graph) {
    double seconds = -1;
    EXPECT_TRUE(graph.GetPositionSeconds(seconds));
    return seconds;
}

// Lands once the graph has settled on `seconds` (the seek has prerolled).
bool SettlesAt(CDXGraph& graph, double seconds) {
    return WaitFor([&] {
        double now = -1;
        return graph.GetPositionSeconds(now) && now == seconds &&
               gst_element_get_state(graph.mGraph, nullptr, nullptr, 0) == GST_STATE_CHANGE_SUCCESS;
    });
}

class TransportTest : public testing::Test {
  protected:
    CDXGraph& Open(const std::string& name, StartGroup* group = nullptr) {
        auto graph = std::make_unique<CDXGraph>();
        EXPECT_TRUE(graph->CreateGraph(nullptr));
        graph->SetStartGroup(group);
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
    EXPECT_EQ(Position(graph), 0.0);
    QElapsedTimer wall;
    wall.start();
    graph.Run();
    EXPECT_TRUE(graph.IsRunning());
    Spin(1000);
    EXPECT_TRUE(InRealTime(Position(graph), wall.elapsed() / 1000.0));

    graph.Pause();
    EXPECT_TRUE(graph.IsPaused());
    const double held = Position(graph);
    Spin(300);
    EXPECT_NEAR(Position(graph), held, 0.001);

    // A seek between key frames lands exactly, and reads back at once.
    EXPECT_TRUE(graph.SeekToSeconds(12.5));
    EXPECT_EQ(Position(graph), 12.5);
    EXPECT_TRUE(SettlesAt(graph, 12.5));
    EXPECT_TRUE(graph.IsPaused());

    graph.Stop();
    EXPECT_TRUE(graph.IsStopped());
    EXPECT_FALSE(graph.IsPaused());
    EXPECT_EQ(Position(graph), 12.5);
    EXPECT_FALSE(graph.SeekToSeconds(-1.0));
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
    EXPECT_TRUE(InRealTime(Position(graph) - 5.0, wall.elapsed() / 1000.0));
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
    EXPECT_EQ(Position(graph), 0.0);
    EXPECT_EQ(graph.ProcessGraphEvents(), 1);

    // Without a window the events still queue, unannounced.
    graph.SetEventWindow(nullptr);
    graph.SeekToSeconds(1.8);
    graph.Run();
    Spin(800);
    EXPECT_EQ(owner.count, 1);
    EXPECT_EQ(graph.ProcessGraphEvents(), 2);
    EXPECT_TRUE(graph.IsPaused());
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
    const double a = Position(first);
    const double b = Position(second);
    const double c = Position(sound);
    EXPECT_NEAR(a, b, kFrame);
    EXPECT_NEAR(a - 3.0, c, kFrame);
    EXPECT_TRUE(InRealTime(c, wall.elapsed() / 1000.0));
}

}  // namespace
}  // namespace korvo::playback
