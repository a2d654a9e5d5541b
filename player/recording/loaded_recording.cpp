/*
 * Builds the playback graphs of one recording and takes them down again. LoadSplit and LoadOwnFile
 * both go through Build, which returns either a rendered graph or null, and they record each
 * success in the mask, the counts and the graph list. TearDown empties that list and the sound
 * graph, and the destructor runs it before deleting the split folder.
 */
#include "player/recording/loaded_recording.h"

#include "player/recording/temp_folders.h"

namespace korvo::recording {
namespace {

// The mask is a std::uint8_t, so positions from 8 up have no bit in it.
constexpr int kMaskBits = 8;

bool EndsWith(const std::string& text, const char* tail) {
    const std::string end = tail;
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

void TearDownGraph(std::unique_ptr<ChannelGraph>& graph) {
    // A null graph is skipped, so TearDown can run again after everything is gone.
    if (!graph) return;
    graph->SetEventWindow(nullptr);
    graph->DestroyGraph();
    graph.reset();
}

LoadedRecording::LoadedRecording(GraphFactory factory, QWidget* owner)
    : m_factory(std::move(factory)), m_owner(owner) {}

// Graphs go before their files.
LoadedRecording::~LoadedRecording() {
    TearDown();
    if (!m_folder.empty()) DeleteSplitFolder(m_folder);
}

const std::string& LoadedRecording::ChannelPath(int graph) const {
    // The result is a reference, so the empty string for an index out of range has to outlive the
    // call.
    static const std::string kNone;
    if (graph < 0 || graph >= static_cast<int>(m_channelPaths.size())) return kNone;
    return m_channelPaths[static_cast<std::size_t>(graph)];
}

std::unique_ptr<ChannelGraph> LoadedRecording::Build(const std::string& path, bool& created,
                                                     bool soundOnly, int channel) {
    created = false;
    std::unique_ptr<ChannelGraph> graph = m_factory ? m_factory() : nullptr;
    if (!graph) return nullptr;
    // Graphs get a pointer to m_starts, which is destroyed before the graph members; the
    // destructor's TearDown has removed the graphs by then.
    graph->SetStartGroup(&m_starts);
    if (!graph->CreateGraph(m_owner)) {
        graph->DestroyGraph();
        return nullptr;
    }
    created = true;
    // Set before rendering, so the graph already has its channel number while it renders the file.
    graph->mChannel = channel;
    const bool rendered = soundOnly ? graph->RenderSoundOf(path) : graph->RenderChannelFile(path);
    if (!rendered) {
        TearDownGraph(graph);
        return nullptr;
    }
    return graph;
}

void LoadedRecording::AddVideo(const std::string& path, int position, Built& built) {
    bool created = false;
    std::unique_ptr<ChannelGraph> graph = Build(path, created, false, position + 1);
    if (!graph) return;
    ++built.videoGraphs;
    // Position 2 is channel 3 and sets bit 2, so the mask gains 0x04.
    if (position >= 0 && position < kMaskBits) built.mask |= std::uint8_t(1u << position);
    built.fullSizeSum += graph->mFullSizeVideo;
    // Graph and path are added together to keep their indexes equal. If channel 2 fails to build,
    // graphs[1] plays channel 3, and only the mask still tells the positions.
    graphs.push_back(std::move(graph));
    m_channelPaths.push_back(path);
}

LoadedRecording::Built LoadedRecording::LoadSplit(const SplitFiles& files, int soundChannel) {
    Built built;
    this->soundChannel = soundChannel;
    if (!files[0].empty()) {
        bool created = false;
        audioGraph = Build(files[0], created);
    }
    for (int channel = 0; channel < kChannelCount; ++channel) {
        // Slot 0 is the sound, so the 0-based channel is one below its slot.
        const std::string& path = files[static_cast<std::size_t>(channel + 1)];
        if (!path.empty()) AddVideo(path, channel, built);
    }
    // After an AV-sync split the sound is in its channel's own file.
    const bool carried = soundChannel >= 0 && soundChannel < kChannelCount;
    // Also reached when a sound file exists but its graph did not build. The carrier is then
    // opened a second time, for sound only, beside its video graph.
    if (!audioGraph && carried) {
        const std::string& carrier = files[static_cast<std::size_t>(soundChannel + 1)];
        bool created = false;
        if (EndsWith(carrier, ".asf")) audioGraph = Build(carrier, created, true, soundChannel + 1);
    }
    channelMask = built.mask;
    return built;
}

LoadedRecording::Built LoadedRecording::LoadOwnFile(const std::string& path) {
    Built built;
    bool created = false;
    std::unique_ptr<ChannelGraph> graph = Build(path, created);
    if (graph) {
        built.mask = 1;
        built.videoGraphs = 1;
        built.fullSizeSum = graph->mFullSizeVideo;
        graphs.push_back(std::move(graph));
        m_channelPaths.push_back(path);
    }
    channelMask = built.mask;
    return built;
}

void LoadedRecording::TearDown() {
    for (auto& graph : graphs) TearDownGraph(graph);
    graphs.clear();
    TearDownGraph(audioGraph);
}

}  // namespace korvo::recording
