/*
 * Start hands the request to one export and repeated Poll calls follow it, with the failure text
 * copied at either stage.
 */
#include "player/session/evidence_view_movie.h"

#include "player/playback/export/mosaic_export.h"

namespace korvo::session {

using korvo::playback::MosaicExport;

// The export is polled from a timer, so its events need no wake-up.
EvidenceViewMovie::EvidenceViewMovie() : m_export(std::make_unique<MosaicExport>([] {})) {}

// Defined here because the header only forward-declares MosaicExport, and unique_ptr needs the
// complete type to delete it.
EvidenceViewMovie::~EvidenceViewMovie() = default;

// `request` is a copy, so replacing its target leaves the caller's unchanged.
bool EvidenceViewMovie::Start(korvo::playback::MosaicRequest request, const std::string& folder) {
    request.target = folder + "/" + kViewMovieName;
    if (m_export->Start(request)) return true;
    m_failure = m_export->Failure();
    return false;
}

// m_failure is filled before Failed is returned, so Failure() can be read straight after.
EvidenceViewMovie::State EvidenceViewMovie::Poll() {
    switch (m_export->ProcessEvents()) {
        case MosaicExport::Step::Completed:
            return State::Done;
        case MosaicExport::Step::Failed:
            m_failure = m_export->Failure();
            return State::Failed;
        case MosaicExport::Step::Running:
            break;
    }
    return State::Running;
}

double EvidenceViewMovie::Progress() const { return m_export->Progress(); }

}  // namespace korvo::session
