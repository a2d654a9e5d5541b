#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPalette>
#include <QWidget>

#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/graph_render.h"
#include "player/playback/graph/rotation_setting.h"
#include "player/playback/graph/start_group.h"
#include "tests/playback/test_support.h"

namespace korvo::playback {
namespace {

using test::MeanDifference;
using test::Media;
using test::ReferenceFrame;
using test::WaitFor;

const QColor kPaneColour(255, 0, 255);
// Where a 640x480 picture sits in the 400x400 pane.
const QRect kPicture(0, 50, 400, 300);
constexpr char kLong[] = "long/Video1.kvx";
constexpr char kShort[] = "short/Video1.kvx";
constexpr char kSparse[] = "sparse/Video1.kvx";
constexpr double kFrameSeconds = 0.04;

// Scaling and colour conversion differ a little between our path and
// ffmpeg's (about 3); the neighbouring frame already differs by about 9.
constexpr double kSamePicture = 5.0;

class PictureTest : public testing::Test {
  protected:
    void SetUp() override {
        WriteRotationSetting(0);
        mGraph.SetStartGroup(&mStarts);
        mPane.resize(400, 400);
        QPalette palette = mPane.palette();
        palette.setColor(QPalette::Window, kPaneColour);
        mPane.setPalette(palette);
        mPane.setAutoFillBackground(true);
    }
    void TearDown() override {
        mGraph.DestroyGraph();
        WriteRotationSetting(0);
    }
    bool Render(const char* name = kLong) {
        mFile = name;
        return mGraph.CreateGraph(&mPane) && mGraph.RenderChannelFile(Media(name));
    }
    // Frame `index` of the rendered file as ffmpeg decodes it, scaled into
    // kPicture.
    QImage Frame(int index) {
        QImage frame = ReferenceFrame(Media(mFile), index, "scale=400:300:flags=neighbor");
        EXPECT_FALSE(frame.isNull()) << index;
        return frame;
    }
    double ShownNow(const QRect& area, const QImage& expected) {
        return MeanDifference(mPane.grab().toImage().copy(area), expected);
    }
    QWidget* VideoWindow() {
        const auto children = mPane.findChildren<QWidget*>();
        return children.isEmpty() ? nullptr : children.first();
    }
    // Waits until the pane's `area` shows `expected`; the last difference.
    double ShownDifference(const QRect& area, const QImage& expected) {
        double difference = 255;
        WaitFor(
            [&] {
                difference = MeanDifference(mPane.grab().toImage().copy(area), expected);
                return difference < kSamePicture;
            },
            3000);
        return difference;
    }
    QWidget mPane;
    StartGroup mStarts;
    CDXGraph mGraph;
    std::string mFile = kLong;
};

TEST_F(PictureTest, PaneShowsTheFrameLetterBoxed) {
    ASSERT_TRUE(Render());
    ASSERT_TRUE(mGraph.FitVideoToPane(&mPane));
    QWidget* window = VideoWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisibleTo(&mPane));
    EXPECT_EQ(window->geometry(), QRect(0, 50, 400, 300));

    ASSERT_TRUE(mGraph.SeekToSeconds(5.0));
    EXPECT_LT(ShownDifference(kPicture, Frame(125)), kSamePicture);
    // The bands above and below stay the pane's own.
    const QImage shown = mPane.grab().toImage();
    EXPECT_EQ(shown.pixelColor(200, 10), kPaneColour);
    EXPECT_EQ(shown.pixelColor(200, 390), kPaneColour);

    EXPECT_TRUE(mGraph.FitVideoToPane(nullptr));
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(VideoWindow(), nullptr);
}

// Each seek shows the frame whose time span holds the position, not its
// neighbour: between two frames (12.5 s), on a frame, on a key frame.
TEST_F(PictureTest, SeekShowsTheFrameOfThatTime) {
    struct Case {
        double seconds;
        int frame;
    };
    ASSERT_TRUE(Render());
    ASSERT_TRUE(mGraph.FitVideoToPane(&mPane));
    for (const Case& c : {Case{12.5, 312}, Case{5.0, 125}, Case{2.04, 51}, Case{0.0, 0}}) {
        ASSERT_TRUE(mGraph.SeekToSeconds(c.seconds));
        EXPECT_TRUE(test::SettlesAt(mGraph.mGraph, c.seconds)) << c.seconds;
        EXPECT_LT(ShownDifference(kPicture, Frame(c.frame)), kSamePicture) << c.seconds;
        EXPECT_GT(ShownNow(kPicture, Frame(c.frame + 1)), kSamePicture) << c.seconds;
        if (c.frame > 0) {
            EXPECT_GT(ShownNow(kPicture, Frame(c.frame - 1)), kSamePicture);
        }
    }
}

// Seconds after a key picture, and further from it than a seek first looks
// back, the graph still shows the whole frame of that time; at the end, the
// last frame.
TEST_F(PictureTest, SeekFarFromAKeyPictureShowsTheWholeFrame) {
    struct Case {
        double seconds;
        int frame;
    };
    ASSERT_TRUE(Render(kSparse));
    ASSERT_TRUE(mGraph.FitVideoToPane(&mPane));
    for (const Case& c : {Case{9.5, 237}, Case{4.5, 112}, Case{12.0, 299}, Case{7.02, 175}}) {
        ASSERT_TRUE(mGraph.SeekToSeconds(c.seconds));
        EXPECT_LT(ShownDifference(kPicture, Frame(c.frame)), kSamePicture) << c.seconds;
        EXPECT_GT(ShownNow(kPicture, Frame(c.frame - 1)), kSamePicture) << c.seconds;
    }
}

// After the end of the file the graph is paused on its first picture.
TEST_F(PictureTest, CompletionShowsTheFirstPictureAgain) {
    ASSERT_TRUE(Render(kShort));
    ASSERT_TRUE(mGraph.FitVideoToPane(&mPane));
    const double length = mGraph.GetDurationSeconds();
    const int last = static_cast<int>(length / kFrameSeconds) - 1;
    ASSERT_TRUE(mGraph.SeekToSeconds(length - 0.3));
    mGraph.Run();
    ASSERT_TRUE(WaitFor([&] { return mGraph.ProcessGraphEvents() == 2; }, 5000));
    EXPECT_TRUE(mGraph.IsPaused());
    EXPECT_TRUE(test::SettlesAt(mGraph.mGraph, 0.0));
    EXPECT_LT(ShownDifference(kPicture, Frame(0)), kSamePicture);
    // The end of the file would not pass for the start.
    EXPECT_GT(ShownNow(kPicture, Frame(last)), kSamePicture);
    // Paused: it stays there.
    test::Spin(300);
    EXPECT_EQ(test::PipelinePosition(mGraph.mGraph), 0.0);
    EXPECT_LT(ShownNow(kPicture, Frame(0)), kSamePicture);
}

// A failing stream leaves the graph stopped on its first picture.
TEST_F(PictureTest, AbortShowsTheFirstPictureAgain) {
    ASSERT_TRUE(Render());
    ASSERT_TRUE(mGraph.FitVideoToPane(&mPane));
    ASSERT_TRUE(mGraph.SeekToSeconds(5.0));
    mGraph.Run();
    test::Spin(300);
    GstElement* renderer = gst_bin_get_by_name(GST_BIN(mGraph.mGraph), kVideoRenderName);
    GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_DECODE, "broken");
    gst_element_post_message(renderer, gst_message_new_error(GST_OBJECT(renderer), error, "test"));
    g_error_free(error);
    gst_object_unref(renderer);
    EXPECT_EQ(mGraph.ProcessGraphEvents(), 0);
    EXPECT_TRUE(mGraph.IsStopped());
    EXPECT_TRUE(test::SettlesAt(mGraph.mGraph, 0.0));
    EXPECT_LT(ShownDifference(kPicture, Frame(0)), kSamePicture);
}

// Counts its paint events.
class PaintCounter : public QWidget {
  public:
    using QWidget::QWidget;
    int painted = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++painted; }
};

// Waiting for the first picture does not freeze the window, and the graph
// comes out of it as before: stopped on its first picture.
TEST_F(PictureTest, WindowRepaintsWhileTheGraphPrerolls) {
    PaintCounter window;
    window.resize(100, 100);
    window.show();
    ASSERT_TRUE(WaitFor([&] { return window.painted > 0; }));
    const int before = window.painted;
    window.update();
    ASSERT_TRUE(Render());
    EXPECT_GT(window.painted, before);
    EXPECT_TRUE(mGraph.IsStopped());
    EXPECT_EQ(test::PipelineHeading(mGraph.mGraph), GST_STATE_PAUSED);
    ASSERT_TRUE(mGraph.FitVideoToPane(&mPane));
    EXPECT_LT(ShownDifference(kPicture, Frame(0)), kSamePicture);
}

TEST_F(PictureTest, RotationSettingTurnsThePicture) {
    WriteRotationSetting(1);
    ASSERT_TRUE(Render());
    EXPECT_EQ(mGraph.mFullSizeVideo, 1);
    ASSERT_TRUE(mGraph.FitVideoToPane(&mPane));
    ASSERT_NE(VideoWindow(), nullptr);
    EXPECT_EQ(VideoWindow()->geometry(), QRect(50, 0, 300, 400));
    const QImage frame =
        ReferenceFrame(Media("long/Video1.kvx"), 0, "transpose=clock,scale=300:400:flags=neighbor");
    EXPECT_LT(ShownDifference(QRect(50, 0, 300, 400), frame), kSamePicture);
}

TEST_F(PictureTest, TurningRebuildsTheRendererAndRemembersTheMode) {
    ASSERT_TRUE(Render());
    mGraph.SeekToSeconds(2.0);
    mGraph.RotateLeft();
    EXPECT_EQ(ReadRotationSetting(), 3);
    EXPECT_TRUE(mGraph.IsStopped());
    ASSERT_TRUE(mGraph.FitVideoToPane(&mPane));
    EXPECT_EQ(VideoWindow()->geometry(), QRect(50, 0, 300, 400));
    const QImage frame = ReferenceFrame(Media("long/Video1.kvx"), 50,
                                        "transpose=cclock,scale=300:400:flags=neighbor");
    EXPECT_LT(ShownDifference(QRect(50, 0, 300, 400), frame), kSamePicture);

    mGraph.RotateRight();
    EXPECT_EQ(ReadRotationSetting(), 0);
    ASSERT_TRUE(mGraph.FitVideoToPane(&mPane));
    EXPECT_EQ(VideoWindow()->geometry(), QRect(0, 50, 400, 300));
    EXPECT_TRUE(test::SettlesAt(mGraph.mGraph, 2.0));
    EXPECT_LT(ShownDifference(kPicture, Frame(50)), kSamePicture);
    QElapsedTimer wall;
    wall.start();
    mGraph.Run();
    test::Spin(500);
    EXPECT_TRUE(
        test::InRealTime(test::PipelinePosition(mGraph.mGraph) - 2.0, wall.elapsed() / 1000.0));
}

}  // namespace
}  // namespace korvo::playback

namespace korvo::playback {
namespace {

struct TurnCase {
    int setting;
    bool right;
    int expected;
};

class TurnStepTest : public testing::TestWithParam<TurnCase> {
  protected:
    void TearDown() override { WriteRotationSetting(0); }
};

// The filter's mode, whatever the settings file put there, steps within the
// four quarter turns and is written back.
TEST_P(TurnStepTest, StepsFromTheModeTheGraphStartedWith) {
    const TurnCase& c = GetParam();
    WriteRotationSetting(c.setting);
    StartGroup starts;
    CDXGraph graph;
    graph.SetStartGroup(&starts);
    ASSERT_TRUE(graph.CreateGraph(nullptr));
    ASSERT_TRUE(graph.RenderChannelFile(test::Media("short/Video1.kvx")));
    EXPECT_FALSE(c.right ? graph.RotateRight() : graph.RotateLeft());
    EXPECT_EQ(ReadRotationSetting(), c.expected);
    graph.DestroyGraph();
}

INSTANTIATE_TEST_SUITE_P(Modes, TurnStepTest,
                         testing::Values(TurnCase{0, true, 1}, TurnCase{3, true, 0},
                                         TurnCase{0, false, 3}, TurnCase{2, false, 1},
                                         TurnCase{5, true, 0}, TurnCase{5, false, 4},
                                         TurnCase{-2, true, -1}, TurnCase{-2, false, 3}));

}  // namespace
}  // namespace korvo::playback
