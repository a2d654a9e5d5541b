// An evidence export, step by step: a new folder; a still of each shown
// channel at the range's start (EvidenceStills); each channel's range cut
// out of its file without re-encoding (ChannelCutJob, as "Export range"
// writes channel files); the movie of the view (EvidenceViewMovie, as
// "Export view" writes it); manifest.json last, over the source and every
// output (EvidenceManifestJob). The source recording is only read. A
// failed or cancelled export removes its folder with everything in it.
//
// UI thread. The window calls Advance from a timer; the cut and the
// manifest run on worker threads, the stills on the graphs' threads.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "evidence/manifest.h"
#include "player/session/evidence_plan.h"
#include "player/session/shown_channels.h"

namespace korvo::recording {
class ChannelCutJob;
class EvidenceManifestJob;
}  // namespace korvo::recording

namespace korvo::session {

class EvidenceStills;
class EvidenceViewMovie;

class EvidenceExport {
  public:
    enum class State { Running, Succeeded, Failed, Cancelled };

    // `shown` must outlive the export (the window ends the export before
    // the recording closes).
    EvidenceExport(const ShownChannels& shown, EvidencePlan plan);
    // Stops what runs; the folder goes unless the export succeeded.
    ~EvidenceExport();
    EvidenceExport(const EvidenceExport&) = delete;
    EvidenceExport& operator=(const EvidenceExport&) = delete;

    // Makes the folder and starts the first step; false (Failure says why)
    // when the folder cannot be made.
    bool Start();
    // Moves the export on as far as it can go now.
    State Advance();
    // Stops the export; its folder is removed.
    void Cancel();

    State Current() const { return m_state; }
    // The stills step moves the shown graphs: nothing else may seek or
    // play them meanwhile.
    bool HoldsGraphs() const { return m_state == State::Running && m_step == Step::Stills; }
    // 0..1 of the whole, and what is being done, for the progress window.
    double Progress() const;
    std::string StepText() const;
    // Why the export failed ("" otherwise).
    const std::string& Failure() const { return m_failure; }
    const std::string& Folder() const { return m_plan.folder; }
    // The files written so far, relative to the folder.
    std::vector<std::string> Outputs() const;

  private:
    enum class Step { Stills, Cuts, ViewMovie, Manifest, Finished };

    void AdvanceStills();
    void StartCut();
    void AdvanceCut();
    void StartMovie();
    void AdvanceMovie();
    void StartManifest();
    void AdvanceManifest();
    void Fail(const std::string& why);
    void AddOutput(int channel, const std::string& name);
    void RemoveFolder();

    const ShownChannels& m_shown;
    EvidencePlan m_plan;
    State m_state = State::Running;
    Step m_step = Step::Stills;
    std::string m_failure;
    bool m_folderMade = false;
    evidence::Manifest m_manifest;  // outputs and channels as they are written
    std::unique_ptr<EvidenceStills> m_stills;
    std::size_t m_nextCut = 0;
    std::unique_ptr<recording::ChannelCutJob> m_cut;
    std::unique_ptr<EvidenceViewMovie> m_movie;
    std::unique_ptr<recording::EvidenceManifestJob> m_manifestJob;
};

}  // namespace korvo::session
