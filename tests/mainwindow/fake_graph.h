// A stand-in for the channel graph: it plays nothing, but records what the
// window asks of it (seeks, run, pause, stop, where its picture goes) and
// answers with the length the test gives its file. Completion is what a
// real graph does at the end of its file: paused at 0 s, an event queued and
// the owner told with a posted 0x414 event.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/playback/graph/channel_graph.h"
#include "player/playback/graph/graph_event.h"

// What happened to one graph; outlives the graph.
struct FakeGraphRecord {
    enum class State { Stopped, Paused, Running };

    std::string path;
    std::string name;  // file name of `path`
    bool rendered = false;
    bool destroyed = false;
    bool deleted = false;
    State state = State::Stopped;
    State stateWhenDestroyed = State::Stopped;
    double position = 0.0;
    std::vector<double> seeks;
    // "seek <s>", "run", "pause", "stop", in order.
    std::vector<std::string> commands;
    QPointer<QWidget> pane;  // the last pane its picture was placed in
    bool placed = false;     // FitVideoToPane was given a pane last
    QPointer<QObject> eventWindow;
    std::deque<long> events;
    long volume = 0;

    double LastSeek() const { return seeks.empty() ? -1.0 : seeks.back(); }
    bool Running() const { return state == State::Running; }
    // The commands from the `from`-th on.
    std::vector<std::string> CommandsSince(std::size_t from) const {
        return {commands.begin() + static_cast<long>(std::min(from, commands.size())),
                commands.end()};
    }
};

// Every graph the window made, and the lengths their files have.
struct FakeGraphWorld {
    // Seconds by file name (Video1.kvx, single.kvx); others get `otherLength`.
    std::map<std::string, double> lengths;
    double otherLength = 10.0;
    int fullSizeVideo = 0;
    std::vector<std::shared_ptr<FakeGraphRecord>> graphs;

    // The live graph of the file named `name`, or null.
    FakeGraphRecord* Live(const std::string& name) const {
        for (auto it = graphs.rbegin(); it != graphs.rend(); ++it)
            if ((*it)->name == name && (*it)->rendered && !(*it)->deleted) return it->get();
        return nullptr;
    }
    int LiveCount() const {
        int n = 0;
        for (const auto& g : graphs) n += g->rendered && !g->deleted ? 1 : 0;
        return n;
    }
    // Every graph that was made has been torn down and deleted.
    bool AllGone() const {
        for (const auto& g : graphs)
            if (!g->deleted || (g->rendered && !g->destroyed)) return false;
        return true;
    }
    // The end of the file: paused on the first picture, the owner told.
    static void Complete(FakeGraphRecord* graph) {
        graph->state = FakeGraphRecord::State::Paused;
        graph->position = 0.0;
        graph->events.push_back(korvo::playback::EC_COMPLETE);
        if (graph->eventWindow)
            QCoreApplication::postEvent(graph->eventWindow,
                                        new QEvent(korvo::playback::kGraphNotifyEvent));
    }
};

class FakeGraph : public ChannelGraph {
  public:
    explicit FakeGraph(FakeGraphWorld* world)
        : m_world(world), m_record(std::make_shared<FakeGraphRecord>()) {
        world->graphs.push_back(m_record);
    }
    ~FakeGraph() override { m_record->deleted = true; }

    bool CreateGraph(QWidget*) override { return true; }
    // A file that is missing or empty does not render, as with the real graph.
    bool RenderChannelFile(const std::string& path) override {
        m_record->path = path;
        m_record->name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
        const QFileInfo file(QString::fromStdString(path));
        if (!file.exists() || file.size() == 0) return false;
        mFilePath = path;
        const QString lower = QString::fromStdString(path).toLower();
        mIsContainer = lower.contains(".kvx") || lower.contains(".asf");
        const auto length = m_world->lengths.find(m_record->name);
        mDuration = length != m_world->lengths.end() ? length->second : m_world->otherLength;
        mFullSizeVideo = mIsContainer ? m_world->fullSizeVideo : 0;
        m_record->rendered = true;
        return true;
    }
    bool DestroyGraph() override {
        m_record->destroyed = true;
        m_record->stateWhenDestroyed = m_record->state;
        m_record->pane = nullptr;
        return true;
    }
    void SetStartGroup(korvo::playback::StartGroup*) override {}

    void Run() override { Command("run", FakeGraphRecord::State::Running); }
    void Pause() override { Command("pause", FakeGraphRecord::State::Paused); }
    void Stop() override { Command("stop", FakeGraphRecord::State::Stopped); }
    bool IsRunning() override { return m_record->state == FakeGraphRecord::State::Running; }
    bool IsPaused() override { return m_record->state == FakeGraphRecord::State::Paused; }
    bool IsStopped() override { return m_record->state == FakeGraphRecord::State::Stopped; }

    bool GetPositionSeconds(double& seconds) override {
        seconds = m_record->position;
        return true;
    }
    bool SeekToSeconds(double seconds) override {
        m_record->seeks.push_back(seconds);
        m_record->commands.push_back("seek " + QString::number(seconds).toStdString());
        m_record->position = seconds;
        return true;
    }
    double GetDurationSeconds() override { return mDuration; }
    bool HasSeeking() const override { return m_record->rendered; }
    bool QueryDurationSeconds(double& seconds) override {
        seconds = mDuration;
        return true;
    }

    bool FitVideoToPane(QWidget* pane) override {
        m_record->pane = pane;
        m_record->placed = pane != nullptr;
        return true;
    }
    bool SetEventWindow(QObject* window) override {
        m_record->eventWindow = window;
        return true;
    }
    int ProcessGraphEvents() override {
        int result = 1;
        while (!m_record->events.empty()) {
            if (m_record->events.front() == korvo::playback::EC_COMPLETE)
                result = 2;
            else if (m_record->events.front() == korvo::playback::EC_USERABORT)
                result = 0;
            m_record->events.pop_front();
        }
        return result;
    }

    long GetVolume() override { return m_record->volume; }
    void SetVolume(long volume) override { m_record->volume = volume; }
    bool RotateRight() override { return false; }
    bool RotateLeft() override { return false; }

  private:
    void Command(const char* name, FakeGraphRecord::State state) {
        m_record->commands.push_back(name);
        m_record->state = state;
    }

    FakeGraphWorld* m_world;
    std::shared_ptr<FakeGraphRecord> m_record;
};

// `made` runs before each graph is made.
inline GraphFactory FakeGraphFactory(FakeGraphWorld* world, std::function<void()> made = {}) {
    return [world, made] {
        if (made) made();
        return std::make_unique<FakeGraph>(world);
    };
}
