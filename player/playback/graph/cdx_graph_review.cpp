// What reviewers of footage ask of a channel graph beyond the transport:
// another playback speed and the neighbouring pictures.
#include <cmath>

#include "player/playback/graph/cdx_graph.h"
#include "player/playback/graph/pipeline_transport.h"
#include "player/playback/sources/frame_times.h"

using namespace korvo::playback;

namespace {

constexpr GstClockTime kNsPerUnit = 100;
constexpr double kUnitsPerSecond = 10000000.0;

}  // namespace

bool CDXGraph::SetRate(double rate, double seconds) {
    if (!mTransport || !mTransport->SetRate(rate)) return false;
    ApplyVolume();
    return SeekToSeconds(seconds);
}

double CDXGraph::Rate() const {
    return mTransport ? mTransport->Rate() : 1.0;
}

bool CDXGraph::AdjacentPictureSeconds(double from, bool forward, double& seconds) {
    if (!mIsContainer) return false;
    // Paused, the position is where the seek or the pause left the stream;
    // the picture on show is the last one at or before it.
    if (from < 0.0 && !GetPositionSeconds(from)) return false;
    // Rounded, not truncated: a picture's own time given in seconds must
    // not fall a hair before that picture.
    const GstClockTime start =
        static_cast<GstClockTime>(std::llround(from * kUnitsPerSecond)) * kNsPerUnit;
    GstClockTime found = 0;
    if (!AdjacentFrameTime(mFilePath, start, forward, found)) return false;
    // Half a unit on top: a seek truncates to whole units, and a hair
    // before the picture's time is still the picture before it.
    seconds = (static_cast<double>(found / kNsPerUnit) + 0.5) / kUnitsPerSecond;
    return true;
}
