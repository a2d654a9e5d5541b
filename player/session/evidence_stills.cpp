#include "player/session/evidence_stills.h"

#include <unistd.h>

#include <algorithm>

#include "player/playback/stills/still_turn.h"

namespace korvo::session {
namespace {

// A paused graph decodes from the key picture before the start; on a busy
// machine that can take a few seconds, and under a thread checker far more.
constexpr std::chrono::seconds kStillWait{60};
constexpr double kTimeSlack = 0.001;

std::string ChannelLabel(int channel) {
    return "channel " + std::to_string(channel + 1);
}

}  // namespace

EvidenceStills::EvidenceStills(const ShownChannels& shown, const EvidencePlan& plan)
    : m_shown(shown), m_plan(plan) {}

EvidenceStills::~EvidenceStills() {
    PutGraphsBack();
    for (const Pending& pending : m_pending)
        if (!pending.done) unlink(pending.bmp.c_str());
}

void EvidenceStills::Start() {
    static int exports = 0;
    const int exportNumber = ++exports;
    m_deadline = std::chrono::steady_clock::now() + kStillWait;
    for (const EvidenceChannel& planned : m_plan.channels) {
        if (planned.graph == nullptr) continue;
        Pending pending;
        pending.channel = planned.channel;
        pending.graph = planned.graph;
        // Named for this export: a late picture of an earlier one is not
        // taken for this one's.
        pending.bmp = m_plan.scratchFolder + "/evidence" + std::to_string(exportNumber) + "_still" +
                      std::to_string(planned.channel + 1) + ".bmp";
        if (!m_shown.ChannelSeconds(planned.channel, *planned.graph, pending.wasAt))
            pending.wasAt = m_shown.ResumeSeconds();
        m_pending.push_back(pending);
    }
    for (Pending& pending : m_pending) {
        std::weak_ptr<Inbox> inbox = m_inbox;
        pending.graph->SetStillReport(
            [inbox](const std::string& path, bool written, const std::string& error) {
                if (auto open = inbox.lock()) {
                    std::lock_guard<std::mutex> hold(open->lock);
                    open->reports.push_back({path, written, error});
                }
            });
        // A camera that starts after the range's start shows its first
        // picture. The graph counts whole nanoseconds: the first picture
        // after the seek may be stamped a hair before the start in seconds,
        // and must not be passed over (the next is a frame later).
        const double fileStart = std::max(
            m_shown.Clock().FileTime(pending.channel, m_plan.startSeconds) - kTimeSlack, 0.0);
        // The graph may still be on its way to the position before: a
        // picture from there must not be taken for the range's start.
        pending.graph->RequestBmpSnapshotAfterSeek(pending.bmp, fileStart);
        // A seek refused flushes nothing: the next frame that fits is taken.
        if (!m_shown.SeekChannel(pending.channel, *pending.graph, m_plan.startSeconds))
            pending.graph->RequestBmpSnapshot(pending.bmp, fileStart);
    }
}

EvidenceStills::State EvidenceStills::Poll() {
    if (!m_failure.empty()) return State::Failed;
    std::vector<Report> reports;
    {
        std::lock_guard<std::mutex> hold(m_inbox->lock);
        reports.swap(m_inbox->reports);
    }
    for (const Report& report : reports) {
        for (Pending& pending : m_pending) {
            if (pending.done || pending.bmp != report.path) continue;
            if (!Save(pending, report)) return State::Failed;
        }
    }
    const bool all =
        std::all_of(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.done; });
    if (all) {
        PutGraphsBack();
        return State::Done;
    }
    if (std::chrono::steady_clock::now() > m_deadline) {
        for (const Pending& pending : m_pending)
            if (!pending.done)
                m_failure =
                    "no picture of " + ChannelLabel(pending.channel) + " at the range's start came";
        return State::Failed;
    }
    return State::Running;
}

bool EvidenceStills::Save(Pending& pending, const Report& report) {
    pending.done = true;
    if (!report.written) {
        m_failure =
            "the still of " + ChannelLabel(pending.channel) + " was not made: " + report.error;
        return false;
    }
    const std::string name = "channel" + std::to_string(pending.channel + 1) + "_start.png";
    std::string error;
    const bool saved = playback::SaveTurnedStill(pending.bmp, pending.graph->RotationMode(),
                                                 m_plan.folder + "/" + name, error);
    unlink(pending.bmp.c_str());
    if (!saved) {
        m_failure = "the still of " + ChannelLabel(pending.channel) + ": " + error;
        return false;
    }
    m_stills.push_back({pending.channel, name});
    return true;
}

double EvidenceStills::Progress() const {
    if (m_pending.empty()) return 1.0;
    const auto done =
        std::count_if(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.done; });
    return static_cast<double>(done) / static_cast<double>(m_pending.size());
}

void EvidenceStills::PutGraphsBack() {
    if (m_putBack) return;
    m_putBack = true;
    for (const Pending& pending : m_pending)
        m_shown.SeekChannel(pending.channel, *pending.graph, pending.wasAt);
}

}  // namespace korvo::session
