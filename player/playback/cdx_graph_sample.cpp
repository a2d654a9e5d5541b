// The channel graph as a frame callback object, and the frame tap that feeds
// it.
#include "player/playback/cdx_graph.h"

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

// Still pictures are not taken yet: every frame is passed over.
HRESULT CDXGraph::BufferCB(double, std::uint8_t*, long) {
    return S_OK;
}

// The decoder's output (planar YUV, before conversion to RGB and rotation)
// is where still pictures will be tapped.
void CDXGraph::AttachFrameTap(GstPad*) {}
