// One open recording: its channel graphs and sound graph, the start group
// they run in, the folder its channel files were split into (removed with
// it), what the split saw of it, and which channel file plays in which
// channel position. Made by the session's opener from what the split
// reported; the window places the graphs and drives them through the
// session. UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "player/playback/graph/channel_graph.h"
#include "player/playback/graph/start_group.h"
#include "player/recording/recording_activity.h"
#include "player/recording/split_file_times.h"

class QWidget;

namespace korvo::recording {

inline constexpr int kChannelCount = 4;

// The files a split wrote, by slot: 0 the sound file (none after an AV-sync
// split), 1..4 the channels; "" where it wrote none.
using SplitFiles = std::array<std::string, kChannelCount + 1>;

class LoadedRecording {
  public:
    LoadedRecording(GraphFactory factory, QWidget* owner);
    // Tears down whatever graphs are left, then removes the folder.
    ~LoadedRecording();
    LoadedRecording(const LoadedRecording&) = delete;
    LoadedRecording& operator=(const LoadedRecording&) = delete;

    // What building found: the channel mask (bit n: channel n has a working
    // graph), the number of video graphs and the sum of their full-size
    // flags.
    struct Built {
        std::uint8_t mask = 0;
        int videoGraphs = 0;
        int fullSizeSum = 0;
    };

    // Builds a graph for every file of a split: slot 0 is the sound, slots
    // 1..4 the channels 1..4. A channel whose graph does not build is left
    // out but keeps its position. After an AV-sync split there is no sound
    // file: the sound plays from the file of channel `soundChannel`
    // (0-based), which carries it.
    Built LoadSplit(const SplitFiles& files, int soundChannel);
    // Builds the one graph of a recording that plays from its own file.
    Built LoadOwnFile(const std::string& path);

    // Every graph: notifications off, torn down, deleted.
    void TearDown();

    // The folder whose files this recording plays; removed with the
    // recording. "" when none was made.
    void OwnFolder(std::string folder) { m_folder = std::move(folder); }
    const std::string& Folder() const { return m_folder; }

    // The channel file graph n plays, in channel order.
    const std::string& ChannelPath(int graph) const;

    // The record the window keeps of an open recording.
    bool singleView = false;
    std::uint8_t channelMask = 0;
    int soundChannel = -1;  // 0-based channel the sound was recorded with; -1 none
    std::vector<std::unique_ptr<ChannelGraph>> graphs;  // in channel order
    std::unique_ptr<ChannelGraph> audioGraph;
    // Empty when the recording plays from its own file (no split ran).
    RecordingActivity activity;
    // Where the split's files lie in the recording; no file's times when
    // the recording plays from its own file.
    SplitFileTimes times;

  private:
    // `channel`: 1..4 for a channel file of a split, 0 otherwise.
    std::unique_ptr<ChannelGraph> Build(const std::string& path, bool& created,
                                        bool soundOnly = false, int channel = 0);
    void AddVideo(const std::string& path, int position, Built& built);

    GraphFactory m_factory;
    QWidget* m_owner;
    korvo::playback::StartGroup m_starts;
    std::string m_folder;
    std::vector<std::string> m_channelPaths;  // index for index with graphs
};

// Takes a graph down: notifications off, DestroyGraph, delete.
void TearDownGraph(std::unique_ptr<ChannelGraph>& graph);

}  // namespace korvo::recording
