// Shared helpers of the channel graph tests.
#pragma once

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace korvo::playback::test {

// A file made by make_media.sh.
std::string Media(const std::string& name);

// ffprobe's idea of the file's length, independent of the graph.
double ProbeDuration(const std::string& path);

// Runs the event loop until `done` holds or `timeoutMs` passes.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the event loop for `ms`.
void Spin(int ms);

// The pipeline's own answer to a position query, in seconds; -1 when it
// gives none (as while a seek prerolls).
double PipelinePosition(GstElement* pipeline);
// Waits until the pipeline has no state change on its way and answers
// `seconds` (to the millisecond) for its position.
bool SettlesAt(GstElement* pipeline, double seconds);
// Where the pipeline is, or is on its way to.
GstState PipelineHeading(GstElement* pipeline);

// Whether a graph that moved `moved` seconds in `wall` seconds of wall clock
// played in real time: never ahead of the clock, and behind it by no more
// than what starting (prerolling a seek) may take on a busy machine.
testing::AssertionResult InRealTime(double moved, double wall);

// Frame `index` of `path` decoded by ffmpeg, after the filter chain
// `filters` (e.g. "scale=400:300"), as RGB; null on failure.
QImage ReferenceFrame(const std::string& path, int index, const std::string& filters);

// Mean absolute difference per channel of two RGB images of one size; 255
// when the sizes differ.
double MeanDifference(const QImage& a, const QImage& b);

// Records every message box and answers with `answer`; restores the
// previous handler when it goes.
class MessageRecorder {
  public:
    struct Box {
        std::string text;
        std::string caption;
        platform::MessageButtons buttons;
    };
    explicit MessageRecorder(platform::MessageAnswer answer = platform::MessageAnswer::Ok);
    ~MessageRecorder();
    const std::vector<Box>& Boxes() const { return mBoxes; }

  private:
    std::vector<Box> mBoxes;
    platform::MessageHandler mPrevious;
};

// Counts the graph-notify events posted to it.
class NotifyCounter : public QObject {
  public:
    int count = 0;

  protected:
    bool event(QEvent* event) override;
};

// Writes Rotate.ini with `mode` under the test run's config folder.
void SetRotationSetting(int mode);

}  // namespace korvo::playback::test
