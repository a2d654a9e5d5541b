// One open recording: its channel graphs and sound graph, the start group
// they run in, and the folder its channel files were split into. The main
// window's record of an open recording is this object; the window places
// the graphs and drives them, this object builds and tears them down.
// UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/playback/channel_graph.h"
#include "player/playback/start_group.h"
#include "player/recording/recording_activity.h"

class QWidget;

namespace korvo::recording {

class LoadedRecording {
  public:
    LoadedRecording(GraphFactory factory, QWidget* owner);
    // Tears down whatever graphs are left.
    ~LoadedRecording();
    LoadedRecording(const LoadedRecording&) = delete;
    LoadedRecording& operator=(const LoadedRecording&) = delete;

    // What building found: the channel mask (bit n: the video file at
    // channel position n has a working graph), the number of video graphs
    // and the sum of their full-size flags.
    struct Built {
        std::uint8_t mask = 0;
        int videoGraphs = 0;
        int fullSizeSum = 0;
    };

    // Builds a graph for every channel file of a split folder: Audio*.wav is
    // the sound, the .kvx (or, after an AV-sync split, .asf) files are the
    // channels in name order. A channel whose graph does not build is left
    // out but keeps its position.
    // After an AV-sync split there is no sound file: the sound plays from
    // the file of channel `soundChannel` (0-based), which carries it.
    Built LoadChannelFolder(const std::string& folder, int soundChannel);
    // Builds the one graph of a recording that plays from its own file.
    Built LoadOwnFile(const std::string& path);

    // Every graph: notifications off, torn down, deleted.
    void TearDown();

    korvo::playback::StartGroup* Starts() { return &m_starts; }

    // The record the window keeps of an open recording.
    bool singleView = false;
    std::uint8_t channelMask = 0;
    std::vector<std::unique_ptr<ChannelGraph>> graphs;  // in channel order
    std::unique_ptr<ChannelGraph> audioGraph;
    // Empty when the recording plays from its own file (no split ran).
    RecordingActivity activity;

  private:
    std::unique_ptr<ChannelGraph> Build(const std::string& path, bool& created,
                                        bool soundOnly = false);
    void AddVideo(const std::string& path, int position, Built& built);

    GraphFactory m_factory;
    QWidget* m_owner;
    korvo::playback::StartGroup m_starts;
};

// Takes a graph down: notifications off, DestroyGraph, delete.
void TearDownGraph(std::unique_ptr<ChannelGraph>& graph);

// The regular files of a split folder in name order, as full paths.
std::vector<std::string> ListChannelFiles(const std::string& folder);

}  // namespace korvo::recording
