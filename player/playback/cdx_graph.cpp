/*
 * A channel graph that plays nothing: creating, rendering, seeking and rotating report false, the
 * transport calls have no effect, and the state queries all answer no. As a frame callback it
 * still hands out its interface and accepts buffers without looking at them.
 */
#include "player/playback/cdx_graph.h"

#include <QWidget>

namespace korvo::playback {
// Both types are complete from here on, before the constructor and destructor below are compiled.
class GraphEventQueue {};
class VideoWindow {};
}  // namespace korvo::playback

CDXGraph::CDXGraph() = default;
CDXGraph::~CDXGraph() = default;

HRESULT CDXGraph::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    // Both ids yield the same callback pointer. For another id `*object` is left as it was, so the
    // caller must check the result before using it.
    if (riid == IID_IUnknown || riid == IID_ISampleGrabberCB) {
        *object = static_cast<ISampleGrabberCB*>(this);
        return S_OK;
    }
    return E_NOTIMPL;
}
ULONG CDXGraph::AddRef() {
    return 1;
}
// The count is a constant and nothing is deleted here: the object's lifetime rests with whoever
// created it, not with its references.
ULONG CDXGraph::Release() {
    return 2;
}
HRESULT CDXGraph::SampleCB(double, void*) {
    return E_NOTIMPL;
}
HRESULT CDXGraph::BufferCB(double, std::uint8_t*, long) {
    return S_OK;
}

bool CDXGraph::CreateGraph(QWidget*) {
    return false;
}
bool CDXGraph::RenderChannelFile(const std::string&) {
    return false;
}
bool CDXGraph::DestroyGraph() {
    return true;
}
void CDXGraph::Run() {}
void CDXGraph::Pause() {}
void CDXGraph::Stop() {}
bool CDXGraph::IsRunning() {
    return false;
}
bool CDXGraph::IsPaused() {
    return false;
}
bool CDXGraph::IsStopped() {
    return false;
}
bool CDXGraph::GetPositionSeconds(double&) {
    return false;
}
bool CDXGraph::SeekToSeconds(double) {
    return false;
}
double CDXGraph::GetDurationSeconds() {
    return mDuration;
}
bool CDXGraph::HasSeeking() const {
    return false;
}
bool CDXGraph::QueryDurationSeconds(double&) {
    return false;
}
bool CDXGraph::FitVideoToPane(QWidget*) {
    return false;
}
bool CDXGraph::SetEventWindow(QObject*) {
    return false;
}
int CDXGraph::ProcessGraphEvents() {
    return 1;
}
long CDXGraph::GetVolume() {
    return 0;
}
void CDXGraph::SetVolume(long) {}
bool CDXGraph::RotateRight() {
    return false;
}
bool CDXGraph::RotateLeft() {
    return false;
}
