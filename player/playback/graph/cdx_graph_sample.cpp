// The channel graph as a frame callback object, and the frame tap that feeds
// it: still pictures are armed on the UI thread and made on the streaming
// thread from the next frame that fits.
#include <algorithm>

#include "player/playback/graph/cdx_graph.h"
#include "player/playback/stills/frame_tap.h"
#include "player/playback/stills/still_store.h"
#include "player/playback/stills/still_writer.h"

using namespace korvo::playback;

namespace {

// The media framework's code for a media type that is not valid here.
constexpr HRESULT kInvalidMediaType = MakeHresult(0x80040200);

}  // namespace

HRESULT CDXGraph::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ISampleGrabberCB) {
        *object = static_cast<ISampleGrabberCB*>(this);
        return S_OK;
    }
    return E_NOTIMPL;
}

// The owner allocates and frees the graph; the counts are for form only.
ULONG CDXGraph::AddRef() {
    return 1;
}

ULONG CDXGraph::Release() {
    return 2;
}

HRESULT CDXGraph::SampleCB(double, void*) {
    return E_NOTIMPL;
}

void CDXGraph::RequestJpegSnapshot(const std::string& path, double notBefore) {
    RequestSnapshot(path, true, notBefore);
}

void CDXGraph::RequestBmpSnapshot(const std::string& path, double notBefore) {
    RequestSnapshot(path, false, notBefore);
}

void CDXGraph::RequestBmpSnapshotAfterSeek(const std::string& path, double notBefore) {
    RequestSnapshot(path, false, notBefore, true);
}

void CDXGraph::RequestSnapshot(const std::string& path, bool jpeg, double notBefore,
                               bool afterFlush) {
    if (auto replaced = mStills.Arm(StillRequest{path, jpeg, notBefore, afterFlush})) {
        if (replaced->path != path) DiscardStillPlaceholder(replaced->path);
    }
}

void CDXGraph::SetStillReport(StillReport report) {
    mStills.SetReport(std::move(report));
}

// The picture is made here, from the frame in hand; encoding and writing it
// go to the still store, so the renderer behind this thread is not held up.
HRESULT CDXGraph::BufferCB(double sampleTime, std::uint8_t* buffer, long length) {
    int width = 0;
    int height = 0;
    if (!GrabFrameSize(mGrabType, width, height)) return kInvalidMediaType;
    std::optional<StillRequest> request = mStills.TakeDue(sampleTime);
    if (!request) return S_OK;
    std::vector<std::uint8_t> bmp;
    const auto bytes = static_cast<std::size_t>(std::max<long>(length, 0));
    if (!MakeStillPicture(mGrabType, buffer, bytes, bmp)) {
        // Another frame may do; this one must not be read past its end.
        mStills.PutBack(std::move(*request));
        return S_OK;
    }
    mStillStore.Store(std::move(bmp), std::move(*request),
                      [this](const StillRequest& done, StillOutcome outcome, const std::string& error) {
                          if (outcome == StillOutcome::Written) {
                              mStills.Report(done.path, true, {});
                              return;
                          }
                          // Dropped, not retried with every frame: the user is told once.
                          DiscardStillPlaceholder(done.path);
                          mStills.Report(done.path, false, error);
                      });
    return S_OK;
}

// The decoder's output (planar YUV, before conversion to RGB and rotation)
// is where still pictures are tapped, so they show the picture as recorded.
void CDXGraph::AttachFrameTap(GstPad* decoderOutput) {
    mFrameTap = std::make_unique<FrameTap>(static_cast<ISampleGrabberCB*>(this), &mGrabType,
                                           [this](double seconds) { return mStills.IsDue(seconds); },
                                           [this] { mStills.Flushed(); });
    mFrameTap->Attach(decoderOutput);
}
