// What the main window and the open recording ask of one channel graph. The
// real graph (CDXGraph) plays a file through GStreamer; window tests put a
// graph of their own behind the same calls. UI thread only; a graph that is
// rendering or rotating processes events, and must not be destroyed from
// one of them.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "player/playback/stills/still_request.h"

class QObject;
class QWidget;
typedef struct _GstElement GstElement;

namespace korvo::playback {
class StartGroup;
}

class ChannelGraph {
  public:
    virtual ~ChannelGraph() = default;

    virtual bool CreateGraph(QWidget* owner) = 0;
    virtual bool RenderChannelFile(const std::string& path) = 0;
    // Plays only the sound of a channel file that carries one; false when
    // it has none that can be played.
    virtual bool RenderSoundOf(const std::string& path) { return RenderChannelFile(path); }
    virtual bool DestroyGraph() = 0;
    // Graphs of one group that are asked to run together start on one base
    // time. Every graph has one: set before CreateGraph, which fails without
    // it; a later call moves the graph to another group.
    virtual void SetStartGroup(korvo::playback::StartGroup* group) = 0;

    virtual void Run() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() = 0;
    virtual bool IsPaused() = 0;
    virtual bool IsStopped() = 0;

    // Times are the file's: 0 is its first picture (or sound). A negative
    // time lies before it: the graph waits there with a black pane, and
    // its file begins that much later once it runs; its position reads
    // negative until then.
    virtual bool GetPositionSeconds(double& seconds) = 0;
    virtual bool SeekToSeconds(double seconds) = 0;
    virtual double GetDurationSeconds() = 0;
    virtual bool HasSeeking() const = 0;
    virtual bool QueryDurationSeconds(double& seconds) = 0;

    virtual bool FitVideoToPane(QWidget* pane) = 0;
    virtual bool SetEventWindow(QObject* window) = 0;
    virtual int ProcessGraphEvents() = 0;
    // True once after the graph's renderer failed because its output went
    // away (the sound server or the device); its events were announced as
    // any error is.
    virtual bool TakeOutputLoss() { return false; }

    virtual long GetVolume() = 0;
    virtual void SetVolume(long volume) = 0;

    virtual bool RotateRight() = 0;
    virtual bool RotateLeft() = 0;
    // The rotation filter's mode the pictures are shown with (irotation.h);
    // 0 for a graph that turns nothing.
    virtual int RotationMode() const { return 0; }

    // Review of footage. Playback `rate` times as fast from `seconds` on,
    // put into effect by one seek there; later seeks keep the rate. A graph
    // that cannot change its rate only seeks and answers false.
    virtual bool SetRate(double rate, double seconds) {
        return SeekToSeconds(seconds) && rate == 1.0;
    }
    virtual double Rate() const { return 1.0; }
    // The time of the picture before (forward false) or after the one on
    // show at `from` seconds of the file (the last at or before it;
    // negative: where the graph stands), in seconds; false when there is
    // none or no picture.
    virtual bool AdjacentPictureSeconds(double /*from*/, bool /*forward*/, double& /*seconds*/) {
        return false;
    }

    // Still pictures: the next frame that reaches the frame tap (at or
    // after `notBefore` seconds of stream time when that is not negative)
    // is written to `path`, replacing any request still pending. Graphs
    // without pictures ignore them.
    virtual void RequestJpegSnapshot(const std::string& /*path*/, double /*notBefore*/ = -1.0) {}
    virtual void RequestBmpSnapshot(const std::string& /*path*/, double /*notBefore*/ = -1.0) {}
    // The same for a seek asked for right after: only a frame that comes
    // after the seek's flush is taken, never one of the old position still
    // on its way.
    virtual void RequestBmpSnapshotAfterSeek(const std::string& path, double notBefore) {
        RequestBmpSnapshot(path, notBefore);
    }
    // Told, on a streaming thread, how each request ended.
    virtual void SetStillReport(korvo::playback::StillReport /*report*/) {}
    // The sound goes to `renderer` (borrowed, never released by the graph)
    // from the next RenderChannelFile on; null: the default output.
    virtual void SetAudioRender(GstElement* /*renderer*/) {}

    // Read by the window after RenderChannelFile.
    bool mIsContainer = false;
    std::string mFilePath;
    // The recording's channel (1..4) this graph's file holds, set by whoever
    // builds the graph before rendering; 0 when it is no channel of a split.
    int mChannel = 0;
    double mDuration = 0.0;
    int mFullSizeVideo = 0;
};

// Makes one graph, not yet created.
using GraphFactory = std::function<std::unique_ptr<ChannelGraph>()>;

// The real channel graph.
std::unique_ptr<ChannelGraph> MakeChannelGraph();
