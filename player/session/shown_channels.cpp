/*
 * Channels are known by number and graphs by display slot; the channel mask links the two, so it
 * has to be set before a lookup by channel means anything. Attach and Detach fill and empty the
 * slots and keep the total in step with the slot ends, and the trackbar conversions scale by that
 * total. Seeks and position reads pass through the recording clock, which converts between
 * recording time and each file's own time.
 */
#include "player/session/shown_channels.h"

#include <algorithm>
#include <bit>

namespace korvo::session {
namespace {

constexpr std::array<double, 6> kSpeeds = {0.25, 0.5, 1.0, 2.0, 4.0, 8.0};
constexpr int kNormalSpeed = 2;

}  // namespace

int ShownChannels::SlotOf(int channel) const {
    // Counts the mask bits below the channel: with mask 1011, channel 3 keeps 011 and gets slot 2.
    // Absent channel 2 also gets slot 2, which is why ChannelOfSlot and Detach test Present first.
    return std::popcount(static_cast<unsigned>(m_channelMask & ((1u << channel) - 1u)));
}

int ShownChannels::ChannelOfSlot(int slot) const {
    for (int i = 0; i < kChannels; ++i)
        if (Present(i) && SlotOf(i) == slot) return i;
    return -1;
}

bool ShownChannels::SeekChannel(int channel, ChannelGraph& graph, double seconds) const {
    double file = m_clock.FileTime(channel, seconds);
    // A file that has ended by then shows its last picture.
    const double end = m_clock.FileTime(channel, m_clock.End(channel, graph.mDuration));
    // A duration of 0 sets no limit, and the time goes to the graph as converted.
    if (graph.mDuration > 0.0 && file >= end) file = m_clock.LastPicture(channel, graph.mDuration);
    return graph.SeekToSeconds(file);
}

bool ShownChannels::ChannelSeconds(int channel, ChannelGraph& graph, double& seconds) const {
    double file = 0.0;
    if (!graph.GetPositionSeconds(file)) return false;
    seconds = m_clock.RecordingTime(channel, file);
    return true;
}

bool ShownChannels::SeekSound(double seconds) const {
    return m_audioGraph != nullptr && m_audioGraph->SeekToSeconds(m_clock.SoundFileTime(seconds));
}

ChannelGraph* ShownChannels::GraphOf(int channel) const {
    const int slot = SlotOf(channel);
    return slot < kChannels ? m_slotGraph[static_cast<std::size_t>(slot)] : nullptr;
}

bool ShownChannels::AnySlotGraph() const {
    return std::any_of(m_slotGraph.begin(), m_slotGraph.end(), [](auto* g) { return g != nullptr; });
}

void ShownChannels::ForEachShown(
    const std::function<void(int channel, ChannelGraph& graph)>& act) const {
    for (int i = 0; i < kChannels; ++i) {
        ChannelGraph* graph = GraphOf(i);
        if (Checked(i) && graph != nullptr) act(i, *graph);
    }
}

ChannelGraph* ShownChannels::LowestShown() const {
    const int channel = LowestShownChannel();
    return channel >= 0 ? GraphOf(channel) : nullptr;
}

int ShownChannels::LowestShownChannel() const {
    for (int i = 0; i < kChannels; ++i)
        if (Checked(i) && GraphOf(i) != nullptr) return i;
    return -1;
}

void ShownChannels::Attach(ChannelGraph* graph, int slot, int channel) {
    const auto s = static_cast<std::size_t>(slot);
    m_slotGraph[s] = graph;
    MatchSpeed(graph);
    if (graph->HasSeeking()) {
        double seconds = 0.0;
        // A container brings its duration with it; other graphs are asked, and the answer is
        // stored in mDuration because SeekChannel needs it for its end limit. If the query fails,
        // the slot's end and the total stay as they were.
        if (graph->mIsContainer) {
            m_slotEnd[s] = m_clock.End(channel, graph->mDuration);
        } else if (graph->QueryDurationSeconds(seconds)) {
            m_slotEnd[s] = m_clock.End(channel, seconds);
            graph->mDuration = seconds;
        }
    }
    if (m_totalTime < static_cast<float>(m_slotEnd[s])) m_totalTime = static_cast<float>(m_slotEnd[s]);
    EnableBox(channel, true);
    SetChecked(channel, true);
}

void ShownChannels::Detach(int slot) {
    const auto s = static_cast<std::size_t>(slot);
    ChannelGraph* graph = m_slotGraph[s];
    if (graph == nullptr) return;
    graph->SeekToSeconds(0.0);
    graph->Stop();
    graph->FitVideoToPane(nullptr);
    for (int i = 0; i < kChannels; ++i)
        if (Present(i) && SlotOf(i) == slot) SetChecked(i, false);
    m_slotGraph[s] = nullptr;
    if (!AnySlotGraph()) m_trackbar = 0;
    // Only the slot that set the total forces a new scan; the same cast to float as in Attach lets
    // the equality hold. With ends 10, 12 and 8, removing 12 lowers the total to 10, while
    // removing 8 leaves it at 12.
    if (m_totalTime == static_cast<float>(m_slotEnd[s])) {
        m_totalTime = 0.0f;
        // Cleared before the scan, or the departing end would win again.
        m_slotEnd[s] = 0.0;
        for (double end : m_slotEnd) m_totalTime = std::max(m_totalTime, static_cast<float>(end));
    }
    m_slotEnd[s] = 0.0;
    m_curTime = 0.0f;
    EndStepping();
    SetRunning(slot, false);
}

void ShownChannels::SetRunning(int slot, bool on) {
    const auto bit = static_cast<std::uint8_t>(1u << slot);
    if (on) m_runningMask |= bit;
    else m_runningMask &= static_cast<std::uint8_t>(~bit);
}

int ShownChannels::LowestRunningSlot() const {
    // With no slot running this is the bit width of unsigned (32), not -1, so the result is a slot
    // only while Running() is non-zero.
    return std::countr_zero(static_cast<unsigned>(m_runningMask));
}

double ShownChannels::SecondsAt(int position) const {
    return static_cast<double>(m_totalTime * static_cast<float>(position)) / kTrackbarRange;
}

int ShownChannels::PositionOf(double seconds) const {
    if (m_totalTime <= 0.0f) return 0;
    // Rounds down and does not clamp: with a total of 120, 30.1 s gives 250, and a time past the
    // total gives more than kTrackbarRange.
    return static_cast<int>(seconds * kTrackbarRange / m_totalTime);
}

bool ShownChannels::SetSpeedIndex(int index) {
    // Clamped before the comparison, so index 9 at the top speed becomes 5 and reports no change.
    index = std::clamp(index, 0, SpeedCount() - 1);
    if (index == m_speedIndex) return false;
    m_speedIndex = index;
    return true;
}

double ShownChannels::Speed() const {
    return kSpeeds[static_cast<std::size_t>(m_speedIndex)];
}

double ShownChannels::SpeedAt(int index) {
    return kSpeeds[static_cast<std::size_t>(std::clamp(index, 0, SpeedCount() - 1))];
}

int ShownChannels::NormalSpeedIndex() {
    return kNormalSpeed;
}

int ShownChannels::SpeedCount() {
    return static_cast<int>(kSpeeds.size());
}

void ShownChannels::MatchSpeed(ChannelGraph* graph) const {
    // The speeds are powers of two, exact in a double, so they can be compared with ==.
    if (graph == nullptr || graph->Rate() == Speed()) return;
    double at = 0.0;
    if (!graph->GetPositionSeconds(at)) at = 0.0;
    graph->SetRate(Speed(), at);
}

}  // namespace korvo::session
