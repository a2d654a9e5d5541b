#include "player/session/recording_opener.h"

#include "player/recording/failure_reasons.h"
#include "player/recording/recording_check.h"
#include "player/recording/split_runner.h"
#include "player/recording/temp_folders.h"

namespace korvo::session {

using korvo::recording::SplitOutcome;
using korvo::recording::SplitRunner;

RecordingOpener::RecordingOpener(GraphFactory graphs, QWidget* owner, Tell tell)
    : m_graphs(std::move(graphs)), m_owner(owner), m_tell(std::move(tell)) {}

void RecordingOpener::Cancel() {
    if (m_runner != nullptr) m_runner->Cancel();
}

SplitOutcome RecordingOpener::RunSplit(const std::string& path, const Progress& progress,
                                       bool salvage) {
    SplitRunner runner;
    m_runner = &runner;
    QObject::connect(&runner, &SplitRunner::progress, &runner,
                     [&progress](quint64 done, quint64 total) {
                         if (progress) progress(done, total);
                     });
    SplitOutcome outcome = runner.Run(path, salvage);
    m_runner = nullptr;
    return outcome;
}

// The salvage runs before the question, so that the question can say how
// much there is to play, and is not asked when there is nothing. A salvage
// that fails, is cancelled or is declined leaves no trace: the open goes on
// as it would have without it.
void RecordingOpener::OfferSalvage(const std::string& path, const Progress& progress,
                                   SplitOutcome& outcome) {
    if (!m_offer) return;
    SplitOutcome salvaged = RunSplit(path, progress, true);
    const bool playable = salvaged.kind == SplitOutcome::Kind::Split && salvaged.salvage.anyPicture;
    if (playable && m_offer(salvaged.salvage)) {
        // An unfinished header's split made a folder of empty files.
        if (!outcome.folder.empty()) korvo::recording::DeleteSplitFolder(outcome.folder);
        outcome = std::move(salvaged);
        return;
    }
    if (!salvaged.folder.empty()) korvo::recording::DeleteSplitFolder(salvaged.folder);
}

std::unique_ptr<LoadedRecording> RecordingOpener::Open(const std::string& path,
                                                       const Progress& progress,
                                                       int& soundChannel) {
    const korvo::recording::FileCheck check = korvo::recording::CheckRecordingFile(path);
    soundChannel = check.audioChannel;
    if (!check.ok) {
        m_tell(check.message, korvo::recording::FileFailureDetails(path, check.reason));
        return nullptr;
    }

    SplitOutcome outcome = RunSplit(path, progress, false);
    // A failed split's partial files go at once, before the user is told:
    // the recording plays from its own file and never reads them.
    if (outcome.kind != SplitOutcome::Kind::Split && !outcome.folder.empty()) {
        korvo::recording::DeleteSplitFolder(outcome.folder);
        outcome.folder.clear();
    }
    const std::string details =
        outcome.reason.empty() ? std::string()
                               : korvo::recording::FileFailureDetails(path, outcome.reason);
    for (const std::string& message : outcome.messages) m_tell(message, details);
    if (outcome.kind == SplitOutcome::Kind::Cancelled || outcome.kind == SplitOutcome::Kind::Refused)
        return nullptr;
    if (outcome.endsEarly) OfferSalvage(path, progress, outcome);
    const bool split = outcome.kind == SplitOutcome::Kind::Split;

    auto recording = std::make_unique<LoadedRecording>(m_graphs, m_owner);
    recording->OwnFolder(outcome.folder);
    recording->soundChannel = soundChannel;
    LoadedRecording::Built built;
    if (split) {
        recording->activity = std::move(outcome.activity);
        recording->times = outcome.times;
        built = recording->LoadSplit(outcome.channelPaths, soundChannel);
    } else {
        built = recording->LoadOwnFile(path);
    }
    // One picture fills the large pane; a recording with more channels
    // always gets the four panes (the large pane can show only one).
    recording->singleView = built.videoGraphs == 1 && (split || built.fullSizeSum == 1);
    return recording;
}

}  // namespace korvo::session
