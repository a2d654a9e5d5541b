// One media graph for one channel file of an open recording: a video channel
// (decoder, rotation filter, a renderer whose window sits in a pane) or the
// recording's sound. The main window owns the object through a plain pointer:
// construct, CreateGraph, RenderChannelFile, then the transport, position and
// window operations, then DestroyGraph and delete. Every operation runs on the
// UI thread; only the frame tap (BufferCB) and the bus sync handler run on
// GStreamer threads, and neither touches a widget or the members below.
#pragma once

#include <gst/gst.h>

#include <QPointer>
#include <memory>
#include <string>

#include "player/playback/graph/channel_graph.h"
#include "player/playback/graph/start_group.h"
#include "player/playback/stills/grab_type.h"
#include "player/playback/stills/sample_grabber_cb.h"
#include "player/playback/stills/still_store.h"

class QObject;
class QWidget;

namespace korvo::playback {
class FrameSlot;
class FrameTap;
class StartGroup;
class GraphEventQueue;
class KeyPictureGate;
class PipelineBus;
class PipelineTransport;
class VideoWindow;
}  // namespace korvo::playback

class CDXGraph : public ISampleGrabberCB, public ChannelGraph {
  public:
    CDXGraph();
    // Releases only what DestroyGraph does not: DestroyGraph must come first.
    ~CDXGraph() override;
    CDXGraph(const CDXGraph&) = delete;
    CDXGraph& operator=(const CDXGraph&) = delete;

    // ISampleGrabberCB. Lifetime is the owner's: AddRef and Release count
    // nothing.
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT SampleCB(double sampleTime, void* sample) override;
    HRESULT BufferCB(double sampleTime, std::uint8_t* buffer, long length) override;

    // Creates the pipeline. False when a graph exists already (it is kept),
    // when no start group has been set (with a warning), or when it cannot
    // be made.
    bool CreateGraph(QWidget* owner) override;
    // Builds the chain for `path`: a container file (".kvx"/".asf" in the
    // path) gets the video chain, anything else the sound chain. Returns with
    // the graph stopped and its first picture negotiated (or after 5 s).
    // While waiting for that picture on the application's thread, events
    // other than user input are handled so that the window repaints; the
    // owner must not destroy, render or turn this graph from an event
    // handler (a timer, a graph event) while it renders or turns.
    bool RenderChannelFile(const std::string& path) override;
    // Builds the sound chain only, for the sound a channel file carries.
    bool RenderSoundOf(const std::string& path) override;
    // Stops and releases everything; always true.
    bool DestroyGraph() override;

    // Each does nothing when the graph is already in (or on its way to) that
    // state. The Is... questions are answered by the pipeline: a change it
    // is still making counts, one it refused does not.
    void Run() override;
    void Pause() override;
    void Stop() override;
    bool IsRunning() override;
    bool IsPaused() override;
    bool IsStopped() override;

    bool GetPositionSeconds(double& seconds) override;
    // Flushing, frame-accurate seek; a running graph goes on running.
    bool SeekToSeconds(double seconds) override;
    // Container files: the duration of the file's header. Otherwise the
    // pipeline's duration, also stored in mDuration (0 when unknown).
    double GetDurationSeconds() override;
    // Whether position and duration can be asked, and the pipeline's own
    // duration (the main window's slot bookkeeping uses these).
    bool HasSeeking() const override;
    bool QueryDurationSeconds(double& seconds) override;

    // Places the video window centred and letter- or pillar-boxed into
    // `pane`; a null pane hides it.
    bool FitVideoToPane(QWidget* pane) override;
    // Events are announced to `window` as a posted kGraphNotifyEvent; null
    // stops the announcements (events still queue).
    bool SetEventWindow(QObject* window) override;
    // Drains the event queue: 2 after completion (graph paused at 0 s), 0
    // after an abort (graph stopped at 0 s), 1 when the queue ran empty.
    int ProcessGraphEvents() override;
    bool TakeOutputLoss() override;

    // Volume in hundredths of a decibel: 0 full, -10000 silence.
    long GetVolume() override;
    void SetVolume(long volume) override;

    // Turn the picture by a quarter turn and rebuild the renderer end; the
    // graph is left stopped. Waits for the new picture as RenderChannelFile
    // does, under the same rule. Always false.
    bool RotateRight() override;
    bool RotateLeft() override;
    int RotationMode() const override { return mRotation; }

    void SetStartGroup(korvo::playback::StartGroup* group) override;

    // Review (cdx_graph_review.cpp). The sound keeps its pitch at any rate
    // and is silenced above twice the normal speed; the picture is zoomed
    // in its video window.
    bool SetRate(double rate, double seconds) override;
    double Rate() const override;
    bool AdjacentPictureSeconds(double from, bool forward, double& seconds) override;

    // Still pictures: the request is handed to the streaming thread, where
    // BufferCB writes the next frame that fits it.
    void RequestJpegSnapshot(const std::string& path, double notBefore = -1.0) override;
    void RequestBmpSnapshot(const std::string& path, double notBefore = -1.0) override;
    void RequestBmpSnapshotAfterSeek(const std::string& path, double notBefore) override;
    void SetStillReport(korvo::playback::StillReport report) override;
    void SetAudioRender(GstElement* renderer) override { mpAudioRender = renderer; }

    // mIsContainer, mFilePath, mDuration and mFullSizeVideo: ChannelGraph.
    QWidget* mOwner = nullptr;
    // The rotation filter object made by class identifier; it hands out its
    // element.
    IUnknown* mpTurnFilter = nullptr;
    GstElement* mSource = nullptr;
    // Borrowed from the main window's device list; never unreferenced here.
    GstElement* mpAudioRender = nullptr;
    GstElement* mpVideoRender = nullptr;
    GstElement* mGraph = nullptr;

  private:

    bool RenderContainer();
    bool RenderOther();
    bool RenderSound(GstElement* source);
    // Takes over a floating source element as mSource; false when there is
    // none or it cannot join the graph.
    bool AddSource(GstElement* source);
    // Brings the built graph to its stopped state with the first picture or
    // sound ready, so that sizes, duration and position can be asked.
    void Preroll();
    void AttachFrameTap(GstPad* decoderOutput);
    // Puts a KeyPictureGate on the decoder's input.
    void GuardDecoderInput(GstElement* decoder);
    void ApplyVolume();
    void Rotate(bool right);
    // The picture's size as decoded and turned, before any reduction to its
    // pane.
    bool NativeVideoSize(int& width, int& height) const;
    // The size agreed on the sink pad of the graph's element `element`.
    bool NegotiatedSize(const char* element, int& width, int& height) const;
    // Links a pane scaler after `decoder`; returns the element that now
    // ends the chain (the decoder when the scaler cannot follow it).
    GstElement* AddPaneScaler(GstElement* decoder);
    // The video window's size (or a magnified picture in it) has changed;
    // a picture held while not playing is shown again at the new size.
    void OnShownSize(int width, int height, bool magnified);

    void RequestSnapshot(const std::string& path, bool jpeg, double notBefore,
                         bool afterFlush = false);

    GstElement* mTurnElement = nullptr;
    // Brings the decoded picture down to the size it is shown at; owned by
    // mGraph, null when the decoder's format does not suit it.
    GstElement* mScaler = nullptr;
    // What mScaler was last told, in the decoder's orientation.
    int mShownWidth = 0;
    int mShownHeight = 0;
    // The mode last given to the rotation filter, which cannot be asked
    // while its output is linked.
    int mRotation = 0;
    // The frames' type as the tap last recorded it: streaming thread only.
    korvo::playback::GrabMediaType mGrabType;
    korvo::playback::StillRequestSlot mStills;
    // Declared after mStills: its destructor waits for a picture being
    // written, which reports through mStills.
    korvo::playback::StillStore mStillStore;
    std::unique_ptr<korvo::playback::FrameTap> mFrameTap;
    // On the decoder's input: decoding starts at a key picture.
    std::unique_ptr<korvo::playback::KeyPictureGate> mKeyGate;
    std::unique_ptr<korvo::playback::FrameSlot> mFrames;
    std::unique_ptr<korvo::playback::PipelineTransport> mTransport;
    std::unique_ptr<korvo::playback::GraphEventQueue> mMediaEvent;
    // Hands the pipeline's messages to mTransport and mMediaEvent; declared
    // after them, so that it goes first.
    std::unique_ptr<korvo::playback::PipelineBus> mBus;
    // Owned here, but a pane that dies first takes the window with it.
    QPointer<korvo::playback::VideoWindow> mVideoWindow;
    QPointer<korvo::playback::StartGroup> mStartGroup;
    // The pipeline holds (paused) because Stop or the preroll asked for it
    // and it agreed; set only when the hold succeeded.
    bool mHeldAtStop = false;
    long mVolumeLevel = 0;
};
