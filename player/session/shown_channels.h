// Which channels of the open recording are shown and where the set stands
// on the recording's clock:
// the channel boxes' state (which channels are shown, which boxes can be
// used), the graph in each display slot with its duration, which slots
// run, the time on the trackbar, the speed and the stepped picture. The
// window shows this state in its controls; it never keeps it itself.
// Graphs are borrowed from the open recording. UI thread only.
//
// Channel i (0..3) has display slot SlotOf(i): the number of working
// channels below it. Every command that acts on the shown channels goes
// through ForEachShown.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>

#include "player/playback/graph/channel_graph.h"
#include "player/session/recording_clock.h"

namespace korvo::session {

inline constexpr int kChannels = 4;
// The trackbar's range stands for the longest shown channel.
inline constexpr int kTrackbarRange = 1000;

class ShownChannels {
  public:
    // Channels with a working graph (bit i: channel i), of the open recording.
    std::uint8_t Mask() const { return m_channelMask; }
    void SetMask(std::uint8_t mask) { m_channelMask = mask; }
    bool Present(int channel) const { return (m_channelMask >> channel) & 1u; }
    int SlotOf(int channel) const;

    // The channel boxes: shown channels, the sound's box, and which boxes
    // the user can change.
    bool Checked(int channel) const { return m_checked.test(static_cast<std::size_t>(channel)); }
    void SetChecked(int channel, bool on) { m_checked.set(static_cast<std::size_t>(channel), on); }
    int CheckedCount() const { return static_cast<int>(m_checked.count()); }
    bool SoundChecked() const { return m_soundChecked; }
    void SetSoundChecked(bool on) { m_soundChecked = on; }
    bool BoxEnabled(int channel) const { return m_enabled.test(static_cast<std::size_t>(channel)); }
    void EnableBox(int channel, bool on) { m_enabled.set(static_cast<std::size_t>(channel), on); }

    // The graph in channel's display slot (whether or not it is shown).
    ChannelGraph* GraphOf(int channel) const;
    ChannelGraph* SlotGraph(int slot) const { return m_slotGraph[static_cast<std::size_t>(slot)]; }
    bool AnySlotGraph() const;
    // Channel `channel` sits in the quad view (or the large pane).
    bool InView(int channel) const { return m_slotShown[static_cast<std::size_t>(channel)]; }
    void SetInView(int channel, bool on) { m_slotShown[static_cast<std::size_t>(channel)] = on; }

    // The channel shown in display slot `slot`; -1 for none.
    int ChannelOfSlot(int slot) const;

    // The recording's clock; set when a recording opens, before its
    // graphs are attached.
    const RecordingClock& Clock() const { return m_clock; }
    void SetClock(const RecordingClock& clock) { m_clock = clock; }
    // Channel `channel`'s graph to recording time `seconds` (a camera not
    // started by then waits with a black pane).
    bool SeekChannel(int channel, ChannelGraph& graph, double seconds) const;
    // Where channel `channel`'s graph stands, in recording time.
    bool ChannelSeconds(int channel, ChannelGraph& graph, double& seconds) const;
    // The sound to recording time `seconds`; false without sound.
    bool SeekSound(double seconds) const;

    // Calls `act(channel, graph)` for every checked channel with a graph in
    // its slot, lowest channel first.
    void ForEachShown(const std::function<void(int channel, ChannelGraph& graph)>& act) const;
    // The graph of the lowest checked channel that has one; null when none.
    ChannelGraph* LowestShown() const;
    // That channel; -1 when none.
    int LowestShownChannel() const;

    // Puts `graph` in display slot `slot` for `channel`: the set's speed,
    // its end on the recording's clock into the total, the box enabled and
    // checked.
    void Attach(ChannelGraph* graph, int slot, int channel);
    // Empties display slot `slot`: its graph stopped at 0 and out of its
    // pane, its boxes cleared, the total without it.
    void Detach(int slot);

    // The sound: its graph while it follows the shown channels.
    ChannelGraph* Sound() const { return m_audioGraph; }
    void SetSound(ChannelGraph* graph) { m_audioGraph = graph; }
    bool SoundInView() const { return m_audioShown; }
    void SetSoundInView(bool on) { m_audioShown = on; }

    // Slots whose graph runs.
    std::uint8_t Running() const { return m_runningMask; }
    void SetRunning(int slot, bool on);
    void StopAll() { m_runningMask = 0; }
    int LowestRunningSlot() const;

    // The time display and the trackbar, in recording time; the total
    // reaches to the end of the channel that ends last.
    float CurTime() const { return m_curTime; }
    void SetCurTime(double seconds) { m_curTime = static_cast<float>(seconds); }
    float TotalTime() const { return m_totalTime; }
    void SetTotalTime(float seconds) { m_totalTime = seconds; }
    int Trackbar() const { return m_trackbar; }
    void SetTrackbar(int position) { m_trackbar = position; }
    // The time at trackbar position `position`, and the position of a time.
    double SecondsAt(int position) const;
    int PositionOf(double seconds) const;
    double TrackbarSeconds() const { return SecondsAt(m_trackbar); }

    // The speed of the whole set, 1/4 to 8.
    int SpeedIndex() const { return m_speedIndex; }
    // False when `index` is the speed already.
    bool SetSpeedIndex(int index);
    double Speed() const;
    // The speed of index `index` (clamped to the speeds there are).
    static double SpeedAt(int index);
    static int NormalSpeedIndex();
    static int SpeedCount();
    // A graph joining the set takes the set's speed where it stands.
    void MatchSpeed(ChannelGraph* graph) const;

    // The picture a frame step went to; -1 when not stepping.
    double StepTime() const { return m_stepTime; }
    void SetStepTime(double seconds) { m_stepTime = seconds; }
    void EndStepping() { m_stepTime = -1.0; }
    // Where Play and Pause put the channels: the stepped picture, else the
    // trackbar's position.
    double ResumeSeconds() const { return m_stepTime >= 0.0 ? m_stepTime : TrackbarSeconds(); }

  private:
    std::uint8_t m_channelMask = 0;
    std::bitset<kChannels> m_checked;
    std::bitset<kChannels> m_enabled;
    bool m_soundChecked = false;
    std::array<ChannelGraph*, kChannels> m_slotGraph{};
    std::array<double, kChannels> m_slotEnd{};  // on the recording's clock
    RecordingClock m_clock;
    std::array<bool, kChannels> m_slotShown{};
    ChannelGraph* m_audioGraph = nullptr;
    bool m_audioShown = false;
    std::uint8_t m_runningMask = 0;
    float m_totalTime = 0.0f;
    float m_curTime = 0.0f;
    int m_trackbar = 0;
    int m_speedIndex = 2;
    double m_stepTime = -1.0;
};

}  // namespace korvo::session
