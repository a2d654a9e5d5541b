/*
 * Builds real GStreamer pipelines through CDXGraph from sample media and checks what rendering
 * leaves behind: the graph's state, its reported file and duration, and the message boxes raised
 * on the way. Failures are provoked from outside, by environment variables that hide a decoder or
 * the filter registry, or by missing, empty and mislabelled files. The order is the same wherever
 * a pipeline is built: hand over a start group, create the graph, render a file, destroy the
 * graph. The last two tests use a graph without a pipeline, where operations must refuse and the
 * callback interface must still answer.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <cstdlib>
#include <string>

#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/start_group.h"
#include "player/playback/graph/url_opener.h"
#include "tests/playback/test_support.h"

namespace korvo::playback {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using test::Media;
using test::MessageRecorder;

// Sets an environment variable for one scope and puts the earlier state back, so that a test
// cannot leak its setting into the next.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : mName(name) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // mHadOld tells a variable that was set but empty from one that was not set, as the
        // destructor must unset only the latter.
        if (const char* old = std::getenv(name)) mOld = old, mHadOld = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { mHadOld ? setenv(mName, mOld.c_str(), 1) : unsetenv(mName); }

  private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* mName;
    std::string mOld;
    bool mHadOld = false;
};

// The location of the pipeline's file source; empty when there is none.
std::string FileRead(GstElement* pipeline) {
    std::string location;
    GstIterator* elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    // Stops at the end, but also on a resync or an error, so the pipeline should not be changing
    // meanwhile. With several file sources the last one visited wins.
    while (gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        GstElement* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory != nullptr && std::string(GST_OBJECT_NAME(factory)) == "filesrc") {
            gchar* path = nullptr;
            // g_object_get hands out a copy of the string, which is why it is freed below.
            g_object_get(element, "location", &path, nullptr);
            location = path != nullptr ? path : "";
            g_free(path);
        }
        // Drops the reference held on this element and empties the value for the next step;
        // `element` must not be used after this.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return location;
}

class GraphTest : public testing::Test {
  protected:
    GraphTest() { mGraph.SetStartGroup(&mStarts); }
    void TearDown() override {
        mGraph.SetEventWindow(nullptr);
        mGraph.DestroyGraph();
    }
    // Declared before mGraph so that it is destroyed after the graph that was given its address.
    StartGroup mStarts;
    CDXGraph mGraph;
};

TEST_F(GraphTest, ChannelFileRendersWithTheHeaderDuration) {
    MessageRecorder boxes;
    ASSERT_TRUE(mGraph.CreateGraph(nullptr));
    ASSERT_TRUE(mGraph.RenderChannelFile(Media("long/Video1.kvx")));
    EXPECT_TRUE(mGraph.mIsContainer);
    // The path the graph reports is the file its pipeline reads.
    EXPECT_EQ(FileRead(mGraph.mGraph), Media("long/Video1.kvx"));
    EXPECT_EQ(mGraph.mFilePath, FileRead(mGraph.mGraph));
    EXPECT_NEAR(mGraph.GetDurationSeconds(), test::ProbeDuration(Media("long/Video1.kvx")), 0.05);
    EXPECT_EQ(mGraph.mFullSizeVideo, 1);
    EXPECT_NE(mGraph.mpTurnFilter, nullptr);
    EXPECT_TRUE(mGraph.IsStopped());
    EXPECT_TRUE(boxes.Boxes().empty());
    // A second graph manager is refused; the first one stays.
    GstElement* pipeline = mGraph.mGraph;
    // Refusal alone is not enough: the pipeline pointer must be unchanged too, or the rendered
    // graph would have been lost.
    EXPECT_FALSE(mGraph.CreateGraph(nullptr));
    EXPECT_EQ(mGraph.mGraph, pipeline);
}

TEST_F(GraphTest, OnlyTheKnownPictureSizesCountAsFullSize) {
    ASSERT_TRUE(mGraph.CreateGraph(nullptr));
    ASSERT_TRUE(mGraph.RenderChannelFile(Media("pal/Video1.kvx")));
    EXPECT_EQ(mGraph.mFullSizeVideo, 0);
}

TEST_F(GraphTest, MissingDecoderOffersTheDownloadPageAndFails) {
    ScopedEnv decoder("KORVO_MPEG4_DECODER", "no_such_decoder");
    // Both answers must fail the render; they differ only in whether a page is opened. Each pass
    // has its own graph, so nothing carries over from the first.
    for (MessageAnswer answer : {MessageAnswer::Ok, MessageAnswer::Cancel}) {
        CDXGraph graph;
        graph.SetStartGroup(&mStarts);
        std::string opened;
        UrlOpener previous = SetUrlOpener([&](const std::string& url) { opened = url; });
        MessageRecorder boxes(answer);
        ASSERT_TRUE(graph.CreateGraph(nullptr));
        EXPECT_FALSE(graph.RenderChannelFile(Media("long/Video1.kvx")));
        graph.DestroyGraph();
        // Restored before the assertions, which can leave the test early, and before `opened`,
        // captured by reference, goes out of scope.
        SetUrlOpener(previous);

        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  "It can't find any necessarity ffdshow codec, \nto connect ffdshow web and "
                  "download the codec to install. ");
        EXPECT_EQ(boxes.Boxes()[0].caption, "Warning!!!");
        EXPECT_EQ(boxes.Boxes()[0].buttons, MessageButtons::OkCancel);
        if (answer == MessageAnswer::Ok) {
            EXPECT_FALSE(opened.empty());
        } else {
            EXPECT_TRUE(opened.empty());
        }
    }
}

TEST_F(GraphTest, UnreadableFilesFailWithoutMessages) {
    QTemporaryDir dir;
    const std::string notAsf = dir.filePath("sound.kvx").toStdString();
    // Sound data under a container's name: the file exists and is not empty, so the failure has to
    // come from its content.
    QFile::copy(QString::fromStdString(Media("long/Audio1.wav")), QString::fromStdString(notAsf));
    MessageRecorder boxes;
    for (const std::string& path : {Media("missing.kvx"), Media("empty.kvx"), notAsf,
                                    Media("missing.wav"), Media("empty.wav")}) {
        CDXGraph graph;
        graph.SetStartGroup(&mStarts);
        ASSERT_TRUE(graph.CreateGraph(nullptr));
        EXPECT_FALSE(graph.RenderChannelFile(path)) << path;
        EXPECT_TRUE(graph.DestroyGraph());
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(GraphTest, UnregisteredRotationFilterWarnsAndBuildsOn) {
    QTemporaryDir dir;
    // Names a file that does not exist in the fresh directory. Declared after `dir`, so the
    // variable is restored before the directory is removed.
    ScopedEnv registry("KORVO_REGISTRY", dir.filePath("empty-registry").toStdString());
    MessageRecorder boxes;
    ASSERT_TRUE(mGraph.CreateGraph(nullptr));
    // Rendering still reports success although the rotation filter could not be made; the trouble
    // shows only in the boxes.
    EXPECT_TRUE(mGraph.RenderChannelFile(Media("long/Video1.kvx")));
    std::vector<std::string> texts;
    for (const auto& box : boxes.Boxes()) {
        EXPECT_EQ(box.caption, "Warning!!!");
        EXPECT_EQ(box.buttons, MessageButtons::OkCancel);
        texts.push_back(box.text);
    }
    // Compares number, order and wording at once: one missing filter makes each later step that
    // relies on it warn in turn.
    EXPECT_EQ(
        texts,
        (std::vector<std::string>{
            "Failed to CoCreateInstance(Korvo Rotate Filter), please check it !",
            "Failed to AddFilter(Korvo Rotate Filter), please check it !",
            "Failed to ConnectFilters(mGraph, mpMp4Filter, mpTurnFilter), please check it !",
            "Failed to GetUnconnectedPin(mpTurnFilter, PINDIR_OUTPUT, &pOut), please check it !",
            "Failed to mGraph->Render, please check it !"}));
    EXPECT_EQ(mGraph.mFullSizeVideo, 0);
    // The decoder's output leads nowhere: the stream aborts, and draining
    // the events stops the graph at 0 s.
    ASSERT_TRUE(test::WaitFor([&] { return mGraph.ProcessGraphEvents() == 0; }));
    EXPECT_TRUE(mGraph.IsStopped());
}

TEST_F(GraphTest, UpperCaseNameTakesTheAutomaticBranch) {
    QTemporaryDir dir;
    const std::string upper = dir.filePath("CLIP.KVX").toStdString();
    // The bytes are the same as in the lower-case sample, so any difference in the outcome comes
    // from the name alone.
    QFile::copy(QString::fromStdString(Media("long/Video1.kvx")), QString::fromStdString(upper));
    MessageRecorder boxes;
    ASSERT_TRUE(mGraph.CreateGraph(nullptr));
    ASSERT_TRUE(mGraph.RenderChannelFile(upper));
    EXPECT_FALSE(mGraph.mIsContainer);
    EXPECT_EQ(mGraph.mpTurnFilter, nullptr);
    EXPECT_NEAR(mGraph.GetDurationSeconds(), test::ProbeDuration(upper), 0.1);
    EXPECT_TRUE(boxes.Boxes().empty());
    // The picture is still rendered into the video window.
    QWidget pane;
    pane.resize(400, 300);
    EXPECT_TRUE(mGraph.FitVideoToPane(&pane));
}

TEST(GraphWithoutPipelineTest, OperationsRefuseAndChangeNothing) {
    CDXGraph graph;
    // A value no real position has, so the check below shows that a refused call leaves the output
    // untouched.
    double seconds = -1;
    EXPECT_FALSE(graph.RenderChannelFile(Media("long/Video1.kvx")));
    EXPECT_FALSE(graph.GetPositionSeconds(seconds));
    EXPECT_EQ(seconds, -1);
    EXPECT_FALSE(graph.SeekToSeconds(1.0));
    EXPECT_FALSE(graph.FitVideoToPane(nullptr));
    EXPECT_FALSE(graph.SetEventWindow(nullptr));
    // 1 here, as distinct from the 0 that an aborted stream gives.
    EXPECT_EQ(graph.ProcessGraphEvents(), 1);
    graph.Run();
    EXPECT_FALSE(graph.IsRunning());
    EXPECT_FALSE(graph.IsStopped());
    EXPECT_TRUE(graph.DestroyGraph());
    // Destroying twice in a row must succeed both times.
    EXPECT_TRUE(graph.DestroyGraph());
}

TEST(GraphCallbackTest, AnswersItsOwnInterfacesWithoutCounting) {
    CDXGraph graph;
    void* object = nullptr;
    EXPECT_EQ(graph.QueryInterface(IID_ISampleGrabberCB, &object), S_OK);
    // Compares with the cast pointer because the interface's part of the object may lie at another
    // address than the object itself.
    EXPECT_EQ(object, static_cast<ISampleGrabberCB*>(&graph));
    EXPECT_EQ(graph.QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(graph.QueryInterface(IID_IClassFactory, &object), E_NOTIMPL);
    EXPECT_EQ(graph.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // Fixed answers rather than a running count: Release after AddRef gives 2, not 0. The graph
    // lives on the stack here, so its lifetime cannot depend on references.
    EXPECT_EQ(graph.AddRef(), 1u);
    EXPECT_EQ(graph.Release(), 2u);
    EXPECT_EQ(graph.SampleCB(0.0, nullptr), E_NOTIMPL);
}

}  // namespace
}  // namespace korvo::playback
