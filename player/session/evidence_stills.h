// The stills step of an evidence export: each planned channel's graph is
// sent to the range's start and its picture there taken, as the still
// commands take one (frame tap, BMP), then turned as the pane shows it and
// kept as PNG. The graphs go back where they stood once every still is in.
// UI thread; the graphs report on their streaming threads into an inbox
// that Poll empties.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/session/evidence_plan.h"
#include "player/session/shown_channels.h"

namespace korvo::session {

class EvidenceStills {
  public:
    enum class State { Running, Done, Failed };
    struct Still {
        int channel = 0;
        std::string name;  // the PNG, relative to the folder
    };

    EvidenceStills(const ShownChannels& shown, const EvidencePlan& plan);
    // Puts the graphs back if Poll has not.
    ~EvidenceStills();
    EvidenceStills(const EvidenceStills&) = delete;
    EvidenceStills& operator=(const EvidenceStills&) = delete;

    // Asks every graph for its picture at the range's start.
    void Start();
    // Takes the pictures that came; Done once every channel's is saved.
    State Poll();
    const std::vector<Still>& Stills() const { return m_stills; }
    const std::string& Failure() const { return m_failure; }
    double Progress() const;

  private:
    struct Report {
        std::string path;
        bool written = false;
        std::string error;
    };
    struct Inbox {
        std::mutex lock;
        std::vector<Report> reports;
    };
    struct Pending {
        int channel = 0;
        ChannelGraph* graph = nullptr;
        std::string bmp;
        double wasAt = 0.0;  // recording time the graph stood at
        bool done = false;
    };
    bool Save(Pending& pending, const Report& report);
    void PutGraphsBack();

    const ShownChannels& m_shown;
    const EvidencePlan& m_plan;
    std::shared_ptr<Inbox> m_inbox = std::make_shared<Inbox>();
    std::vector<Pending> m_pending;
    std::vector<Still> m_stills;
    std::string m_failure;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_putBack = false;
};

}  // namespace korvo::session
