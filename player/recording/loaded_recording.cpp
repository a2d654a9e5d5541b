#include "player/recording/loaded_recording.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <strings.h>

namespace korvo::recording {
namespace {

constexpr int kMaskBits = 8;

std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Holds(const std::string& name, const char* part) {
    return name.find(part) != std::string::npos;
}

}  // namespace

void TearDownGraph(std::unique_ptr<ChannelGraph>& graph) {
    if (!graph) return;
    graph->SetEventWindow(nullptr);
    graph->DestroyGraph();
    graph.reset();
}

std::vector<std::string> ListChannelFiles(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {};
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat info {};
        const std::string path = folder + "/" + name;
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(name);
    }
    ::closedir(dir);
    // Directory order is arbitrary here; the channels are numbered by name.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return ::strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(folder + "/" + name);
    return paths;
}

LoadedRecording::LoadedRecording(GraphFactory factory, QWidget* owner)
    : m_factory(std::move(factory)), m_owner(owner) {}

LoadedRecording::~LoadedRecording() {
    TearDown();
}

std::unique_ptr<ChannelGraph> LoadedRecording::Build(const std::string& path, bool& created,
                                                     bool soundOnly) {
    created = false;
    std::unique_ptr<ChannelGraph> graph = m_factory ? m_factory() : nullptr;
    if (!graph) return nullptr;
    graph->SetStartGroup(&m_starts);
    if (!graph->CreateGraph(m_owner)) {
        graph->DestroyGraph();
        return nullptr;
    }
    created = true;
    const bool rendered = soundOnly ? graph->RenderSoundOf(path) : graph->RenderChannelFile(path);
    if (!rendered) {
        TearDownGraph(graph);
        return nullptr;
    }
    return graph;
}

void LoadedRecording::AddVideo(const std::string& path, int position, Built& built) {
    bool created = false;
    std::unique_ptr<ChannelGraph> graph = Build(path, created);
    if (!graph) return;
    ++built.videoGraphs;
    if (position >= 0 && position < kMaskBits) built.mask |= std::uint8_t(1u << position);
    built.fullSizeSum += graph->mFullSizeVideo;
    graphs.push_back(std::move(graph));
}

LoadedRecording::Built LoadedRecording::LoadChannelFolder(const std::string& folder,
                                                          int soundChannel) {
    Built built;
    int position = 0;
    std::string soundCarrier;
    const std::string carrierName = "_Video" + std::to_string(soundChannel + 1) + ".asf";
    for (const std::string& path : ListChannelFiles(folder)) {
        const std::string name = NameOf(path);
        if (Holds(name, ".wav")) {
            bool created = false;
            std::unique_ptr<ChannelGraph> graph = Build(path, created);
            if (graph && !audioGraph) audioGraph = std::move(graph);
            else TearDownGraph(graph);
            // The sound takes no channel position, unless its graph could
            // not even be made.
            if (created) --position;
        } else if (Holds(name, ".kvx") || Holds(name, ".asf")) {
            if (name.size() > carrierName.size() &&
                name.compare(name.size() - carrierName.size(), carrierName.size(), carrierName) == 0)
                soundCarrier = path;
            AddVideo(path, position, built);
        }
        ++position;
    }
    if (!audioGraph && !soundCarrier.empty()) {
        bool created = false;
        audioGraph = Build(soundCarrier, created, true);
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
