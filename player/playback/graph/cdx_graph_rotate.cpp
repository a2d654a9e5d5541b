// Quarter turns of a built channel graph: the renderer end is rebuilt so
// that the new picture size is negotiated.
#include "platform/message_box.h"
#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/graph_helpers.h"
#include "player/playback/graph/graph_render.h"
#include "player/playback/graph/pipeline_transport.h"
#include "player/playback/graph/rotation_setting.h"
#include "player/playback/video/frame_slot.h"
#include "player/playback/video/video_sink.h"
#include "turnfilter/irotation.h"

using namespace korvo::playback;

bool CDXGraph::RotateRight() {
    Rotate(true);
    return false;
}

bool CDXGraph::RotateLeft() {
    Rotate(false);
    return false;
}

namespace {

int Step(int mode, bool right) {
    if (right) return mode >= 3 ? 0 : mode + 1;
    return mode <= 0 ? 3 : mode - 1;
}

void Warn(const char* text) {
    korvo::platform::ShowMessage(text, "Warning!!!", korvo::platform::MessageButtons::OkCancel);
}

}  // namespace

void CDXGraph::Rotate(bool right) {
    if (mGraph == nullptr || !mTransport) return;
    gint64 position = 0;
    const bool hadPosition = mTransport->Position(position);
    // Caps can only change size with the stream down.
    mTransport->Halt();
    RemoveDownstream(GST_BIN(mGraph), mTurnElement);
    IRotation* rotation = nullptr;
    if (mpTurnFilter == nullptr ||
        FAILED(mpTurnFilter->QueryInterface(IID_IRotation, reinterpret_cast<void**>(&rotation)))) {
        return;
    }
    std::int32_t mode = 2;
    rotation->GetRotation(&mode);
    mode = Step(mode, right);
    rotation->SetRotation(&mode);
    rotation->Release();
    mRotation = mode;
    WriteRotationSetting(mChannel, mode);

    if (mpVideoRender != nullptr) gst_object_unref(mpVideoRender);
    mpVideoRender =
        GST_ELEMENT(gst_object_ref_sink(MakeVideoRenderer(kVideoRenderName, mFrames.get())));
    if (!gst_bin_add(GST_BIN(mGraph), mpVideoRender)) {
        Warn("Failed to AddFilter(Video Render), please check it !");
    }
    GstPad* out = nullptr;
    if (SUCCEEDED(GetUnconnectedPin(mTurnElement, PINDIR_OUTPUT, &out))) {
        RenderPin(GST_BIN(mGraph), out, mFrames.get());
        gst_object_unref(out);
    }
    Preroll();
    // The seek also brings back a speed other than the normal one.
    if (hadPosition && (position > 0 || mTransport->Rate() != 1.0)) mTransport->Seek(position);
}
