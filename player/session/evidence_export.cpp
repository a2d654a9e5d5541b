/*
 * Builds an evidence package as a state machine that a caller drives by polling. Start makes the
 * folder and begins the stills; each Advance polls the job of the current step, and when that job
 * is done, records its files in m_manifest and starts the next one, so the steps never overlap.
 * The manifest comes last because it needs the full list of outputs. Fail only records the reason
 * and ends the polling; the jobs and the folder of a failed export stay until the destructor,
 * while Cancel clears both at once.
 */
#include "player/session/evidence_export.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "evidence/export_time.h"
#include "player/recording/channel_cut_job.h"
#include "player/recording/evidence_manifest_job.h"
#include "player/session/evidence_stills.h"
#include "player/session/evidence_view_movie.h"

namespace korvo::session {
namespace {

// Shares of the whole progress: the stills are quick, the cuts and the
// hashing read every byte, the movie decodes and encodes every picture.
constexpr double kStillsShare = 0.1;
constexpr double kCutsShare = 0.2;
// The manifest step has no constant: it gets the remainder, 1.0 - 0.1 - 0.2 - 0.5 = 0.2, so the
// shares add up to the whole when one is changed.
constexpr double kMovieShare = 0.5;

std::string ChannelLabel(int channel) {
    return "channel " + std::to_string(channel + 1);
}

}  // namespace

// The body reads m_plan, not `plan`, which has been moved from by then. Channels count from 0 in
// the plan and from 1 in the manifest.
EvidenceExport::EvidenceExport(const ShownChannels& shown, EvidencePlan plan)
    : m_shown(shown), m_plan(std::move(plan)) {
    m_manifest.programName = m_plan.programName;
    m_manifest.programVersion = m_plan.programVersion;
    m_manifest.sourcePath = m_plan.sourcePath;
    m_manifest.rangeStartSeconds = m_plan.startSeconds;
    m_manifest.rangeEndSeconds = m_plan.endSeconds;
    m_manifest.rangeStartShown = m_plan.startShown;
    m_manifest.rangeEndShown = m_plan.endShown;
    for (const EvidenceChannel& channel : m_plan.channels)
        m_manifest.channels.push_back({channel.channel + 1, {}});
}

EvidenceExport::~EvidenceExport() {
    // Workers first: nothing may write into the folder as it goes.
    m_manifestJob.reset();
    m_movie.reset();
    m_cut.reset();
    m_stills.reset();
    // After a Cancel the folder is already gone and m_folderMade is false, so this does nothing
    // then.
    if (m_state != State::Succeeded) RemoveFolder();
}

bool EvidenceExport::Start() {
    // mkdir makes the last path component only and fails on an existing entry, so the export never
    // writes into a folder that was there before.
    if (mkdir(m_plan.folder.c_str(), 0755) != 0) {
        Fail(errno == EEXIST ? "the folder " + m_plan.folder + " is there already"
                             : "the folder " + m_plan.folder + " cannot be made");
        return false;
    }
    // Set only once mkdir has succeeded: RemoveFolder goes by this flag, and a folder that was
    // already there must survive the failed start.
    m_folderMade = true;
    // The stills keep a reference to m_plan, so the plan has to stay in place and outlive them.
    m_stills = std::make_unique<EvidenceStills>(m_shown, m_plan);
    m_stills->Start();
    return true;
}

EvidenceExport::State EvidenceExport::Advance() {
    // An ended export stays ended, and after a failed Start this return keeps AdvanceStills from
    // using a null m_stills.
    if (m_state != State::Running) return m_state;
    switch (m_step) {
        case Step::Stills:
            AdvanceStills();
            break;
        case Step::Cuts:
            AdvanceCut();
            break;
        case Step::ViewMovie:
            AdvanceMovie();
            break;
        case Step::Manifest:
            AdvanceManifest();
            break;
        case Step::Finished:
            break;
    }
    return m_state;
}

void EvidenceExport::Cancel() {
    // A finished export keeps its folder: cancelling after success changes nothing.
    if (m_state != State::Running) return;
    m_state = State::Cancelled;
    m_manifestJob.reset();
    m_movie.reset();  // stops the movie, which removes its file
    m_cut.reset();    // waits for the cut, which removes its file
    m_stills.reset();
    RemoveFolder();
}

void EvidenceExport::AdvanceStills() {
    switch (m_stills->Poll()) {
        case EvidenceStills::State::Running:
            return;
        case EvidenceStills::State::Failed:
            Fail(m_stills->Failure());
            return;
        case EvidenceStills::State::Done:
            break;
    }
    for (const EvidenceStills::Still& still : m_stills->Stills())
        AddOutput(still.channel, still.name);
    // The names are copied into the manifest by now; the list in the loop above belongs to
    // m_stills.
    m_stills.reset();
    m_step = Step::Cuts;
    StartCut();
}

// Each channel's range in the recording's format, as "Export range" writes
// channel files: from the key picture at or before the start, without
// re-encoding.
void EvidenceExport::StartCut() {
    // Runs once per channel and once more after the last, which is what leads on to the movie. A
    // plan without channels gets there directly.
    if (m_nextCut >= m_plan.channels.size()) {
        m_step = Step::ViewMovie;
        StartMovie();
        return;
    }
    const EvidenceChannel& channel = m_plan.channels[m_nextCut];
    const std::string name = "channel" + std::to_string(channel.channel + 1) + ".kvx";
    m_cut = std::make_unique<recording::ChannelCutJob>(nullptr);
    m_cut->Start(channel.channelFile, m_plan.folder + "/" + name, channel.startMs, channel.endMs);
}

void EvidenceExport::AdvanceCut() {
    if (!m_cut || !m_cut->Done()) return;
    const EvidenceChannel& channel = m_plan.channels[m_nextCut];
    if (m_cut->Result() != 1) {
        Fail(ChannelLabel(channel.channel) + ": " + m_cut->Failure());
        return;
    }
    // Keep has to come before the reset: a cut job destroyed without it takes its file along, as
    // Cancel relies on.
    m_cut->Keep();
    m_cut.reset();
    AddOutput(channel.channel, "channel" + std::to_string(channel.channel + 1) + ".kvx");
    ++m_nextCut;
    StartCut();
}

// The view as "Export view" writes it: the shown channels side by side,
// turned as shown, with the sound.
void EvidenceExport::StartMovie() {
    m_movie = std::make_unique<EvidenceViewMovie>();
    // A failure here shows in the same Advance call, which returns m_state after the step has run.
    if (!m_movie->Start(m_plan.view, m_plan.folder)) Fail("the movie of the view: " + m_movie->Failure());
}

void EvidenceExport::AdvanceMovie() {
    switch (m_movie->Poll()) {
        case EvidenceViewMovie::State::Running:
            return;
        case EvidenceViewMovie::State::Failed:
            Fail("the movie of the view: " + m_movie->Failure());
            return;
        case EvidenceViewMovie::State::Done:
            break;
    }
    m_movie.reset();
    // Goes into the outputs directly, not through AddOutput, since the movie belongs to no single
    // channel.
    m_manifest.outputs.push_back({kViewMovieName, 0, {}});
    m_step = Step::Manifest;
    StartManifest();
}

void EvidenceExport::StartManifest() {
    // The export time is when the manifest is begun, after the other files are written, not when
    // the user asked.
    m_manifest.exportedUtc = evidence::IsoUtc(std::time(nullptr));
    m_manifestJob = std::make_unique<recording::EvidenceManifestJob>();
    m_manifestJob->Start(m_plan.folder, m_manifest);
}

void EvidenceExport::AdvanceManifest() {
    if (!m_manifestJob->Done()) return;
    const int result = m_manifestJob->Result();
    if (result != evidence::kEvidenceOk) {
        Fail(m_manifestJob->FailedFile() + " " + evidence::EvidenceResultText(result));
        return;
    }
    m_manifestJob.reset();
    m_step = Step::Finished;
    // The one place that sets Succeeded; until then the destructor removes the folder.
    m_state = State::Succeeded;
}

void EvidenceExport::Fail(const std::string& why) {
    // m_step is left alone, so Progress and StepText still tell where the export failed.
    m_failure = why;
    m_state = State::Failed;
}

// Lists the file twice: among all outputs and under its channel. `channel` counts from 0, so 2
// goes to the manifest's number 3.
void EvidenceExport::AddOutput(int channel, const std::string& name) {
    m_manifest.outputs.push_back({name, 0, {}});
    for (evidence::ManifestChannel& listed : m_manifest.channels)
        if (listed.number == channel + 1) listed.files.push_back(name);
}

std::vector<std::string> EvidenceExport::Outputs() const {
    std::vector<std::string> names;
    for (const evidence::ManifestFile& file : m_manifest.outputs) names.push_back(file.name);
    // The manifest does not list itself, so its name is added here, and only once it has been
    // written.
    if (m_state == State::Succeeded) names.push_back(evidence::kManifestFileName);
    return names;
}

double EvidenceExport::Progress() const {
    // Finished cuts plus the running one's fraction. With 4 channels, one done and the second half
    // way, this is 1.5 / 4 = 0.375, and the whole stands at 0.1 + 0.2 * 0.375 = 0.175. No channels
    // counts as done and avoids dividing by zero.
    const double cuts = m_plan.channels.empty()
                            ? 1.0
                            : (static_cast<double>(m_nextCut) + (m_cut ? m_cut->Progress() : 0.0)) /
                                  static_cast<double>(m_plan.channels.size());
    switch (m_step) {
        case Step::Stills:
            return kStillsShare * (m_stills ? m_stills->Progress() : 0.0);
        case Step::Cuts:
            return kStillsShare + kCutsShare * cuts;
        case Step::ViewMovie:
            return kStillsShare + kCutsShare + kMovieShare * (m_movie ? m_movie->Progress() : 0.0);
        case Step::Manifest:
            return kStillsShare + kCutsShare + kMovieShare +
                   (1.0 - kStillsShare - kCutsShare - kMovieShare) *
                       (m_manifestJob ? m_manifestJob->Progress() : 0.0);
        case Step::Finished:
            return 1.0;
    }
    return 0.0;
}

std::string EvidenceExport::StepText() const {
    switch (m_step) {
        case Step::Stills:
            return "Taking the still of each channel at the range's start";
        case Step::Cuts:
            return m_nextCut < m_plan.channels.size()
                       ? "Writing " + ChannelLabel(m_plan.channels[m_nextCut].channel) +
                             " of the range"
                       : std::string("Writing the channels");
        case Step::ViewMovie:
            return "Writing the movie of the view";
        case Step::Manifest:
            return "Hashing the recording and every file, writing manifest.json";
        case Step::Finished:
            return "Done";
    }
    return {};
}

// Only the folder this export made, with what is in it; the error code
// form never throws.
void EvidenceExport::RemoveFolder() {
    if (!m_folderMade) return;
    // Cleared before removing, so a later call cannot delete a folder that has since been made at
    // the same path.
    m_folderMade = false;
    std::error_code ignored;
    std::filesystem::remove_all(m_plan.folder, ignored);
}

}  // namespace korvo::session
