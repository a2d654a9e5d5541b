// Opening one recording, in one call: check its name and sound channel
// byte, split it into channel files (on a worker thread, the window's
// events going on), and build a graph for each file the split wrote. What
// comes back owns everything that was made: its graphs, its split folder
// and what the split saw. A split that failed has its folder with the
// partial files removed at once; the recording then plays from its own
// file. A recording that ends early is salvaged, and when that gives
// pictures the user is offered them in place of what the split gave.
// UI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "player/playback/graph/channel_graph.h"
#include "player/recording/loaded_recording.h"
#include "player/recording/split_runner.h"

class QWidget;

namespace korvo::session {

using korvo::recording::LoadedRecording;
using korvo::recording::SalvageFacts;

class RecordingOpener {
  public:
    // Messages for the user, in the order they arise, with their details:
    // the file and why it failed ("" when there is nothing to add).
    using Tell = std::function<void(const std::string& message, const std::string& details)>;
    // Packets split of all, at most every 50 ms while a split runs.
    using Progress = std::function<void(unsigned long long done, unsigned long long total)>;
    // Asked, after the split's own message, whether to play what a salvage
    // found; true plays it.
    using SalvageOffer = std::function<bool(const SalvageFacts& found)>;

    RecordingOpener(GraphFactory graphs, QWidget* owner, Tell tell);

    // The open recording, or null when it cannot be played (the user has
    // been told why) or the user cancelled the split. `soundChannel` is set
    // from the channel byte as soon as it was read, also on failure.
    std::unique_ptr<LoadedRecording> Open(const std::string& path, const Progress& progress,
                                          int& soundChannel);

    // Who is asked to take a salvage; without one, none is made.
    void OnSalvageOffer(SalvageOffer offer) { m_offer = std::move(offer); }

    // Stops a split in progress (the open then returns null); nothing when
    // none runs.
    void Cancel();
    bool Splitting() const { return m_runner != nullptr; }

  private:
    korvo::recording::SplitOutcome RunSplit(const std::string& path, const Progress& progress,
                                            bool salvage);
    // A recording that ends early: its salvage replaces `outcome` when it
    // holds pictures and the offer is taken; otherwise it is removed.
    void OfferSalvage(const std::string& path, const Progress& progress,
                      korvo::recording::SplitOutcome& outcome);

    GraphFactory m_graphs;
    QWidget* m_owner;
    Tell m_tell;
    SalvageOffer m_offer;
    korvo::recording::SplitRunner* m_runner = nullptr;
};

}  // namespace korvo::session
