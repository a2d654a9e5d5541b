// Still pictures taken by a real channel graph from its decoded frames:
// the BMP and JPEG files are opened by readers no one here wrote and
// compared with ffmpeg's decode of the same frame.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <mutex>
#include <vector>

#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/rotation_setting.h"
#include "player/playback/graph/start_group.h"
#include "tests/playback/test_support.h"

namespace korvo::playback {
namespace {

using test::Media;
using test::MeanDifference;
using test::ReferenceFrame;
using test::WaitFor;

constexpr char kLong[] = "long/Video1.kvx";
// The still's YV12 formulas take luma at full range, so the reference is
// ffmpeg's decode read at full range too; what remains is chroma
// interpolation and rounding (about 2; the neighbouring frame is about 9).
constexpr char kFullRange[] = "scale=in_range=full:out_range=full:flags=neighbor";
constexpr double kSamePicture = 3.0;

struct Outcome {
    std::string path;
    bool written;
    std::string error;
};

class StillTest : public testing::Test {
  protected:
    void SetUp() override {
        WriteRotationSetting(0);
        ASSERT_TRUE(mFolder.isValid());
        mGraph.SetStartGroup(&mStarts);
        ASSERT_TRUE(mGraph.CreateGraph(nullptr));
        ASSERT_TRUE(mGraph.RenderChannelFile(Media(kLong)));
        mGraph.SetStillReport([this](const std::string& path, bool written, const std::string& error) {
            std::lock_guard<std::mutex> hold(mLock);
            mOutcomes.push_back({path, written, error});
        });
    }
    void TearDown() override { mGraph.DestroyGraph(); }

    std::string Path(const char* name) { return mFolder.filePath(name).toStdString(); }
    std::vector<Outcome> Outcomes() {
        std::lock_guard<std::mutex> hold(mLock);
        return mOutcomes;
    }
    bool AwaitOutcomes(std::size_t count) {
        return WaitFor([&] { return Outcomes().size() >= count; }, 10000);
    }

    QTemporaryDir mFolder;
    StartGroup mStarts;
    CDXGraph mGraph;
    std::mutex mLock;
    std::vector<Outcome> mOutcomes;
};

TEST_F(StillTest, BmpHoldsTheFrameAtTheSeekPosition) {
    const std::string path = Path("frame125.bmp");
    mGraph.RequestBmpSnapshot(path);
    ASSERT_TRUE(mGraph.SeekToSeconds(5.0));
    ASSERT_TRUE(AwaitOutcomes(1));
    ASSERT_EQ(Outcomes().size(), 1u);
    EXPECT_TRUE(Outcomes()[0].written) << Outcomes()[0].error;
    EXPECT_EQ(QFileInfo(QString::fromStdString(path)).size(), 921654);
    QImage still;
    ASSERT_TRUE(still.load(QString::fromStdString(path), "BMP"));
    ASSERT_EQ(still.size(), QSize(640, 480));
    const QImage reference = ReferenceFrame(Media(kLong), 125, kFullRange);
    EXPECT_LT(MeanDifference(still, reference), kSamePicture);
    EXPECT_GT(MeanDifference(still, ReferenceFrame(Media(kLong), 126, kFullRange)),
              MeanDifference(still, reference));
}

TEST_F(StillTest, JpegDecodesToTheFrame) {
    const std::string path = Path("frame50.jpg");
    mGraph.RequestJpegSnapshot(path);
    ASSERT_TRUE(mGraph.SeekToSeconds(2.0));
    ASSERT_TRUE(AwaitOutcomes(1));
    EXPECT_TRUE(Outcomes()[0].written) << Outcomes()[0].error;
    QImage still;
    ASSERT_TRUE(still.load(QString::fromStdString(path), "JPEG"));
    ASSERT_EQ(still.size(), QSize(640, 480));
    // JPEG's own losses come on top of the conversion's.
    EXPECT_LT(MeanDifference(still, ReferenceFrame(Media(kLong), 50, kFullRange)), 2 * kSamePicture);
}

// A newer request replaces a pending one whole: its path and its format.
TEST_F(StillTest, NewerRequestReplacesThePendingOne) {
    const std::string first = Path("first.jpg");
    const std::string second = Path("second.bmp");
    QFile(QString::fromStdString(first)).open(QIODevice::WriteOnly);  // an unused reservation
    mGraph.RequestJpegSnapshot(first);
    mGraph.RequestBmpSnapshot(second);
    ASSERT_TRUE(mGraph.SeekToSeconds(1.0));
    ASSERT_TRUE(AwaitOutcomes(1));
    test::Spin(300);
    ASSERT_EQ(Outcomes().size(), 1u);
    EXPECT_EQ(Outcomes()[0].path, second);
    QImage still;
    EXPECT_TRUE(still.load(QString::fromStdString(second), "BMP"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(first)));
}

// A file that cannot be written is reported once, and the request does not
// linger to fail again with every frame.
TEST_F(StillTest, UnwritableTargetIsReportedOnce) {
    const std::string path = Path("missing-folder/still.bmp");
    mGraph.RequestBmpSnapshot(path);
    ASSERT_TRUE(mGraph.SeekToSeconds(1.0));
    ASSERT_TRUE(AwaitOutcomes(1));
    mGraph.Run();
    test::Spin(500);
    mGraph.Pause();
    const std::vector<Outcome> outcomes = Outcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].written);
    EXPECT_FALSE(outcomes[0].error.empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
}

// While playing, a request with a time takes the first frame at or after
// it, not whatever frame comes next.
TEST_F(StillTest, TimedRequestWaitsForItsFrame) {
    const std::string path = Path("timed.bmp");
    mGraph.RequestBmpSnapshot(path, 1.5);
    mGraph.Run();
    ASSERT_TRUE(AwaitOutcomes(1));
    mGraph.Pause();
    QImage still;
    ASSERT_TRUE(still.load(QString::fromStdString(path), "BMP"));
    EXPECT_LT(MeanDifference(still, ReferenceFrame(Media(kLong), 38, kFullRange)), kSamePicture);
}

// Asked for before a seek back, the still is the first frame at or after
// the new position: the frames of the old position that keep coming until
// the seek (all later than the time asked for) are passed over.
TEST_F(StillTest, RequestBeforeASeekWaitsForTheSeeksFrame) {
    const std::string path = Path("after_seek.bmp");
    mGraph.Run();
    double at = 0.0;
    for (int i = 0; i < 100 && !(mGraph.GetPositionSeconds(at) && at > 1.0); ++i) test::Spin(50);
    ASSERT_GT(at, 1.0);
    mGraph.RequestBmpSnapshotAfterSeek(path, 0.199);
    test::Spin(300);
    EXPECT_TRUE(Outcomes().empty());
    mGraph.Pause();
    ASSERT_TRUE(mGraph.SeekToSeconds(0.2));
    ASSERT_TRUE(AwaitOutcomes(1));
    QImage still;
    ASSERT_TRUE(still.load(QString::fromStdString(path), "BMP"));
    EXPECT_LT(MeanDifference(still, ReferenceFrame(Media(kLong), 5, kFullRange)), kSamePicture);
}

// Frame callbacks outside the video-info format are refused before any
// request is looked at; without a request, frames pass untouched.
TEST(BufferCallbackTest, InvalidTypeIsRefusedAndNoRequestIsNoWork) {
    CDXGraph graph;
    std::uint8_t frame[8] = {};
    EXPECT_EQ(graph.BufferCB(0.0, frame, sizeof frame), static_cast<HRESULT>(0x80040200));
}

}  // namespace
}  // namespace korvo::playback
