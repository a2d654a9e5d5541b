/*
 * Collects an export request from the session's shown channels, its recording clock and the open
 * recording's sound. ForEachShown supplies the channels, so they enter the request lowest first.
 * Without an open recording the request still carries its range. The proposed file name comes
 * separately, from the session's file list.
 */
#include "player/session/view_export_request.h"

#include <cmath>
#include <cstdio>

#include "player/session/playback_session.h"

namespace korvo::session {
namespace {

// The key picture at or before the file time `fileSeconds`, in the file's
// seconds; 0 (the file's start) when the split did not give key times.
double DecodeFrom(const korvo::recording::LoadedRecording& recording, int channel,
                  double fileSeconds) {
    if (fileSeconds <= 0.0) return 0.0;
    const auto& activity = recording.activity.channels[static_cast<std::size_t>(channel)];
    // Key times are looked up in whole milliseconds: 2.5 s asks for 2500, and a key at 2000 comes
    // back as 2.0.
    const std::int64_t key = activity.KeyAtOrBefore(std::llround(fileSeconds * 1000.0));
    return key > 0 ? static_cast<double>(key) / 1000.0 : 0.0;
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // Only the last extension goes, so "a.b.kvx" becomes "a.b"; a name whose only dot comes first
    // is kept whole.
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? std::string("view") : name;
}

}  // namespace

korvo::playback::MosaicRequest MakeViewExportRequest(const PlaybackSession& session,
                                                     double inSeconds, double outSeconds) {
    korvo::playback::MosaicRequest request;
    request.inSeconds = inSeconds;
    request.outSeconds = outSeconds;
    const korvo::recording::LoadedRecording* recording = session.Current();
    if (recording == nullptr) return request;
    const ShownChannels& shown = session.Shown();
    const RecordingClock& clock = shown.Clock();
    shown.ForEachShown([&](int channel, ChannelGraph& graph) {
        korvo::playback::MosaicChannel out;
        out.path = graph.mFilePath;
        // Not SlotOf(channel): with only channels 0 and 2 present, channel 2 has display slot 1
        // but still belongs in pane 2.
        out.slot = channel;  // channel i sits in quad pane i
        out.startSeconds = clock.Lateness(channel);
        out.rotation = graph.RotationMode();
        // The range start is in recording time, while key pictures are listed in each file's own
        // time, so it is converted per channel.
        out.decodeFromSeconds = DecodeFrom(*recording, channel, clock.FileTime(channel, inSeconds));
        request.channels.push_back(out);
    });
    // Depends only on the recording having an audio graph; the state of the sound's box is not
    // consulted.
    if (recording->audioGraph) {
        request.soundPath = recording->audioGraph->mFilePath;
        request.soundStartSeconds = clock.SoundLateness();
    }
    return request;
}

korvo::playback::MosaicRequest MakeWholeViewExportRequest(const PlaybackSession& session) {
    return MakeViewExportRequest(session, 0.0, session.Shown().TotalTime());
}

std::string ProposedViewExportName(const PlaybackSession& session, double inSeconds,
                                   double outSeconds) {
    const FileList& files = session.Files();
    const std::string recording =
        files.Has(files.Current()) ? BaseName(files.At(files.Current()).path) : "view";
    char range[64];
    std::snprintf(range, sizeof range, "_%.3f-%.3fs.mp4", inSeconds, outSeconds);
    return recording + range;
}

}  // namespace korvo::session
