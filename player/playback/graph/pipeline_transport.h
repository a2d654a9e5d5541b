// Run, pause and seek for one pipeline on the player's shared clock.
//
// Every channel graph and the sound graph run on one clock; the graphs of
// one start group that are asked to run together (the main window runs
// them one after the other in one handler) wait until each has its first
// picture or sound ready, then all start at the same instant. Frames with the
// same time stamp are thus shown at the same moment in every channel, for the
// whole recording, whatever the differing decode and preroll times.
//
// UI thread only, but for OnBusMessage. A seek while running pauses, seeks
// (flushing, accurate) and joins the group's next start, so running
// channels stay aligned after seeks. The pipeline's own messages (through
// its PipelineBus) tell the group and a preroll wait when a state change
// has ended or failed.
#pragma once

#include <gst/gst.h>

#include <QObject>
#include <QPointer>

#include "player/playback/graph/output_lead.h"
#include "player/playback/graph/pipeline_bus.h"
#include "player/playback/graph/preroll_wait.h"
#include "player/playback/graph/start_group.h"

namespace korvo::playback {

class PipelineTransport : public QObject, public BusListener {
    Q_OBJECT

  public:
    // Puts `pipeline` on the shared clock; it starts with `group`. The
    // pipeline must outlive this.
    PipelineTransport(GstElement* pipeline, StartGroup* group);
    ~PipelineTransport() override;

    // Where the pipeline is or is on its way to, read from it: an
    // asynchronous change counts as made, a refused one as not asked for.
    // A pipeline that waits for its group's start is on its way to playing.
    enum class Course { Idle, Paused, Playing };

    // The group this pipeline starts with from now on.
    void SetStartGroup(StartGroup* group);
    // Starts at the group's next start. False, with a warning, when there is
    // no group (none was given, or it is gone), and when the pipeline
    // refuses to pause.
    bool Play();
    // Paused (also the "stopped" state of the graph): the picture and the
    // position stay. False when the pipeline refuses to pause.
    bool Hold();
    // Releases every resource of the pipeline (state NULL).
    void Halt();
    // A negative `position` is a lead-in: the stream waits at its start
    // and begins that long after the next start (the file begins later
    // than the time the caller counts in); Position reads negative until
    // then.
    bool Seek(gint64 position);
    // Every seek from the next one on makes the stream play `rate` times as
    // fast (positive; anything else is refused).
    bool SetRate(double rate);
    double Rate() const { return mRate; }
    bool Position(gint64& position);
    bool Duration(gint64& duration);
    Course Heading() const;
    // Waits as PrerollWait does for the state last asked for.
    GstStateChangeReturn AwaitPreroll(GstClockTime timeout);

    // A sound output's clock runs from the moment the output opens, played
    // or not: opened long before its first start (while the pictures
    // prerolled), the sound would begin that much late. Such a pipeline
    // opens its output again once the rest of its group is ready, just
    // before its first start (ReopenOutput).
    void ReopenOutputBeforeStart() { mReopen = true; }
    bool WantsReopen() const { return mReopen; }
    // Opens the output again and returns the stream to where it stood; the
    // pipeline is ready to start once that has prerolled.
    void ReopenOutput();

    // For the shared start: the pipeline's state change has ended (or
    // failed: an element's error fails it).
    bool ReadyToStart() const;
    // The latency the pipeline's elements ask for (0 when they say none).
    GstClockTime OwnLatency() const;
    // Starts playing on `base`, every stream rendered `latency` after its
    // running time.
    void StartAt(GstClockTime base, GstClockTime latency);

    // A streaming thread or the UI thread: passes on the pipeline's own
    // ASYNC_DONE and STATE_CHANGED and every error to the UI thread.
    void OnBusMessage(GstMessage* message) override;

  private slots:
    // UI thread, queued by OnBusMessage.
    void OnStateMessage();

  private:
    // Paused, with no state change on its way: the pipeline holds the frame
    // it will start from.
    bool HeldStill() const;
    // The running time now: from the clock while playing (negative in a
    // lead-in), else where the pipeline stopped.
    gint64 RunningNow() const;
    // Seeks the reopened stream back to where it stood.
    void ReturnAfterReopen();

    GstElement* const mPipeline;
    QPointer<StartGroup> mGroup;
    PrerollWait mPrerollWait;
    bool mPlaying = false;
    bool mWantsPlay = false;
    // Running time the clock had reached when the pipeline last stopped
    // playing; 0 after a flushing seek, negative for a lead-in still to
    // run. The next start continues from it, so that the graphs of a group
    // stay aligned even where one lagged.
    gint64 mRunningAtHold = 0;
    // The stream has not begun yet: the base time was moved on by the
    // lead-in, so running time before it reads negative. Otherwise running
    // time before the base time is the margin of a shared start, read as 0.
    bool mInLeadIn = false;
    // Where the last seek put the stream; with mRunningAtHold it gives the
    // position while a pause or seek prerolls.
    gint64 mSegmentStart = 0;
    // Stream time passes this many times as fast as running time.
    double mRate = 1.0;
    // The output is to open again before the next start; it is opening,
    // and the stream goes back to mSegmentStart once it has.
    bool mReopen = false;
    bool mReopening = false;
    OutputLead mLead;
};

// The clock every graph runs on.
GstClock* SharedPlaybackClock();

}  // namespace korvo::playback
