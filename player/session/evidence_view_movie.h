// The movie of the view (the shown channels side by side as the window
// lays them out, with the sound) over the range, as one step of an
// evidence export: "Export view"'s MP4 writer (MosaicExport) on the
// request the plan carries, written as view.mp4 in the package's folder.
// UI thread; polled from the export's timer.
#pragma once

#include <memory>
#include <string>

#include "player/playback/export/mosaic_request.h"

namespace korvo::playback {
class MosaicExport;
}

namespace korvo::session {

inline constexpr char kViewMovieName[] = "view.mp4";

class EvidenceViewMovie {
  public:
    enum class State { Running, Done, Failed };

    EvidenceViewMovie();
    // Stops a movie not yet written; its file goes.
    ~EvidenceViewMovie();
    EvidenceViewMovie(const EvidenceViewMovie&) = delete;
    EvidenceViewMovie& operator=(const EvidenceViewMovie&) = delete;

    // Starts writing `request` (its target set to folder/view.mp4). False,
    // with Failure() saying why, when it cannot start.
    bool Start(korvo::playback::MosaicRequest request, const std::string& folder);
    State Poll();
    double Progress() const;
    const std::string& Failure() const { return m_failure; }

  private:
    std::unique_ptr<korvo::playback::MosaicExport> m_export;
    std::string m_failure;
};

}  // namespace korvo::session
