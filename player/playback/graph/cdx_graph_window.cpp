// The channel graph's picture placement, events and volume.
#include <QWidget>
#include <cmath>
#include <utility>

#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/graph_event.h"
#include "player/playback/graph/graph_event_queue.h"
#include "player/playback/graph/graph_render.h"
#include "player/playback/graph/pipeline_transport.h"
#include "player/playback/video/pane_scaler.h"
#include "player/playback/video/video_placement.h"
#include "player/playback/video/video_window.h"
#include "turnfilter/rotate_frame.h"

using namespace korvo::playback;

namespace {

constexpr long kSilence = -10000;
constexpr double kFastestHeardRate = 2.0;

}  // namespace

bool CDXGraph::FitVideoToPane(QWidget* pane) {
    if (mVideoWindow == nullptr) return false;
    mVideoWindow->hide();
    if (pane == nullptr) {
        mVideoWindow->setParent(nullptr);
        return true;
    }
    int width = 0;
    int height = 0;
    VideoPlacement place;
    // Without a negotiated picture there is no aspect to keep.
    if (!NativeVideoSize(width, height) ||
        !PlaceVideo(PaneRect{0, 0, pane->width(), pane->height()}, width, height, place)) {
        return false;
    }
    if (mVideoWindow->parentWidget() != pane) mVideoWindow->setParent(pane);
    mVideoWindow->setGeometry(place.left, place.top, place.width, place.height);
    mVideoWindow->show();
    return true;
}

void CDXGraph::OnShownSize(int width, int height, bool magnified) {
    if (mScaler == nullptr) return;
    // A magnified picture is cut from every decoded pixel.
    if (magnified) width = height = 0;
    if (korvo::turnfilter::SwapsSides(mRotation)) std::swap(width, height);
    int decodedWidth = 0;
    int decodedHeight = 0;
    bool resized = false;
    if (NegotiatedSize(kScalerName, decodedWidth, decodedHeight)) {
        int beforeWidth = 0, beforeHeight = 0, afterWidth = 0, afterHeight = 0;
        ScaledSize(decodedWidth, decodedHeight, mShownWidth, mShownHeight, beforeWidth,
                   beforeHeight);
        ScaledSize(decodedWidth, decodedHeight, width, height, afterWidth, afterHeight);
        resized = beforeWidth != afterWidth || beforeHeight != afterHeight;
    }
    mShownWidth = width;
    mShownHeight = height;
    SetShownSize(mScaler, width, height);
    // While playing, the next picture comes at the new size. A held one is
    // decoded again in place, so that it is never shown stretched from the
    // old size.
    gint64 position = 0;
    if (resized && mTransport && mTransport->Heading() == PipelineTransport::Course::Paused &&
        mTransport->Position(position) && position >= 0) {
        mTransport->Seek(position);
    }
}

bool CDXGraph::SetEventWindow(QObject* window) {
    if (!mMediaEvent) return false;
    mMediaEvent->SetNotifyWindow(window);
    return true;
}

int CDXGraph::ProcessGraphEvents() {
    if (!mMediaEvent) return 1;
    long code = 0;
    while (mMediaEvent->Take(code)) {
        if (code == EC_COMPLETE) {
            Pause();
            SeekToSeconds(0.0);
            return 2;
        }
        if (code == EC_USERABORT) {
            SeekToSeconds(0.0);
            Stop();
            return 0;
        }
    }
    return 1;
}

bool CDXGraph::TakeOutputLoss() {
    return mMediaEvent && mMediaEvent->TakeOutputLoss();
}

long CDXGraph::GetVolume() {
    return mVolumeLevel;
}

void CDXGraph::SetVolume(long volume) {
    mVolumeLevel = std::clamp(volume, kSilence, 0L);
    ApplyVolume();
}

void CDXGraph::ApplyVolume() {
    if (mGraph == nullptr) return;
    GstElement* volume = gst_bin_get_by_name(GST_BIN(mGraph), kVolumeName);
    if (volume == nullptr) return;
    // Hundredths of a decibel to an amplitude factor; the bottom of the
    // range is silence rather than -100 dB.
    const double gain = mVolumeLevel <= kSilence ? 0.0 : std::pow(10.0, mVolumeLevel / 2000.0);
    // Speech sped up beyond twice is noise to a reviewer; the level the
    // user set stays for when the speed comes down.
    const bool tooFast = mTransport && mTransport->Rate() > kFastestHeardRate;
    g_object_set(volume, "volume", gain, "mute", mVolumeLevel <= kSilence || tooFast, nullptr);
    gst_object_unref(volume);
}
