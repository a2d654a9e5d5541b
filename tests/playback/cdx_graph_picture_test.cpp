#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPalette>
#include <QWidget>

#include "player/playback/cdx_graph.h"
#include "player/playback/rotation_setting.h"
#include "tests/playback/test_support.h"

namespace korvo::playback {
namespace {

using test::MeanDifference;
using test::Media;
using test::ReferenceFrame;
using test::WaitFor;

const QColor kPaneColour(255, 0, 255);

// Scaling and colour conversion differ a little between our path and
// ffmpeg's (about 3); the neighbouring frame already differs by about 9.
constexpr double kSamePicture = 5.0;

class PictureTest : public testing::Test {
  protected:
    void SetUp() override {
        WriteRotationSetting(0);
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
    bool Render() {
        return mGraph.CreateGraph(&mPane) && mGraph.RenderChannelFile(Media("long/Video1.kvx"));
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
    CDXGraph mGraph;
};

TEST_F(PictureTest, PaneShowsTheFrameLetterBoxed) {
    ASSERT_TRUE(Render());
    ASSERT_TRUE(mGraph.FitVideoToPane(&mPane));
    QWidget* window = VideoWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisibleTo(&mPane));
    EXPECT_EQ(window->geometry(), QRect(0, 50, 400, 300));

    ASSERT_TRUE(mGraph.SeekToSeconds(5.0));
    const QImage frame =
        ReferenceFrame(Media("long/Video1.kvx"), 125, "scale=400:300:flags=neighbor");
    ASSERT_FALSE(frame.isNull());
    EXPECT_LT(ShownDifference(QRect(0, 50, 400, 300), frame), kSamePicture);
    // The seek is frame-exact: the frame before does not pass for it.
    const QImage before =
        ReferenceFrame(Media("long/Video1.kvx"), 124, "scale=400:300:flags=neighbor");
    EXPECT_GT(MeanDifference(mPane.grab().toImage().copy(0, 50, 400, 300), before), kSamePicture);
    // The bands above and below stay the pane's own.
    const QImage shown = mPane.grab().toImage();
    EXPECT_EQ(shown.pixelColor(200, 10), kPaneColour);
    EXPECT_EQ(shown.pixelColor(200, 390), kPaneColour);

    EXPECT_TRUE(mGraph.FitVideoToPane(nullptr));
    EXPECT_TRUE(window->isHidden());
    EXPECT_EQ(VideoWindow(), nullptr);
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
    QElapsedTimer wall;
    wall.start();
    mGraph.Run();
    test::Spin(500);
    double seconds = 0;
    ASSERT_TRUE(mGraph.GetPositionSeconds(seconds));
    EXPECT_TRUE(test::InRealTime(seconds - 2.0, wall.elapsed() / 1000.0));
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
    CDXGraph graph;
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
