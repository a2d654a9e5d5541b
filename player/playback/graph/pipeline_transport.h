// Run, pause and seek for one pipeline on the player's shared clock.
//
// Every channel graph and the sound graph run on one clock; the graphs of
// one start group that are asked to run together (the main window runs
// them one after the other in one handler) wait until each has its first
// picture or sound ready, then all start at the same instant. Frames with the
// same time stamp are thus shown at the same moment in every channel, for the
// whole recording, whatever the differing decode and preroll times.
//
// UI thread only. A seek while running pauses, seeks (flushing, accurate) and
// joins the group's next start, so running channels stay aligned after seeks.
#pragma once

#include <gst/gst.h>

#include <QPointer>
#include <memory>

#include "player/playback/graph/start_group.h"

namespace korvo::playback {

class PipelineTransport {
  public:
    // Puts `pipeline` on the shared clock. The pipeline must outlive this.
    explicit PipelineTransport(GstElement* pipeline);
    ~PipelineTransport();
    PipelineTransport(const PipelineTransport&) = delete;
    PipelineTransport& operator=(const PipelineTransport&) = delete;

    // Where the pipeline is or is on its way to, read from it: an
    // asynchronous change counts as made, a refused one as not asked for.
    // A pipeline that waits for its group's start is on its way to playing.
    enum class Course { Idle, Paused, Playing };

    // The group this pipeline starts with; null (or a group that is gone)
    // starts it on its own, still after its preroll.
    void SetStartGroup(StartGroup* group);
    // Starts at the group's next start.
    void Play();
    // Paused (also the "stopped" state of the graph): the picture and the
    // position stay. False when the pipeline refuses to pause.
    bool Hold();
    // Releases every resource of the pipeline (state NULL).
    void Halt();
    bool Seek(gint64 position);
    // Every seek from the next one on makes the stream play `rate` times as
    // fast (positive; anything else is refused).
    bool SetRate(double rate);
    double Rate() const { return mRate; }
    bool Position(gint64& position);
    bool Duration(gint64& duration);
    Course Heading() const;

    // For the shared start.
    bool ReadyToStart() const;
    void StartAt(GstClockTime base);

  private:
    StartGroup& Group();

    GstElement* mPipeline;
    QPointer<StartGroup> mGroup;
    std::unique_ptr<StartGroup> mOwnGroup;
    bool mPlaying = false;
    bool mWantsPlay = false;
    // Running time reached when the pipeline last stopped playing; 0 after a
    // flushing seek, so the next start continues from the right place.
    GstClockTime mRunningAtHold = 0;
    // Where the last seek put the stream; with mRunningAtHold it gives the
    // position while not playing, as the clock did when playing stopped.
    gint64 mSegmentStart = 0;
    // Stream time passes this many times as fast as running time.
    double mRate = 1.0;
};

// The clock every graph runs on.
GstClock* SharedPlaybackClock();

}  // namespace korvo::playback
