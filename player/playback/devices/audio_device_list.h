// The audio outputs the sound of a recording can be sent to: listed at
// start from GStreamer's device monitor (audio sinks), or from a stand-in
// list that tests give. UI thread only.
#pragma once

#include <gst/gst.h>

#include <functional>
#include <string>
#include <vector>

namespace korvo::playback {

// One output as the system lists it. `name` is its description, empty when
// it cannot be read; `create` makes its renderer (a new, floating element)
// or null when it cannot; `isDefault` marks the output the system plays to
// when none is named.
struct AudioDeviceCandidate {
    std::string name;
    std::function<GstElement*()> create;
    bool isDefault = false;
};

using AudioDeviceSource = std::function<std::vector<AudioDeviceCandidate>()>;

// A kept output: its description, its renderer (one reference), the
// device's own name (what the renderer's `device` property holds; empty
// when the renderer has none) and whether it is the system's default.
struct AudioRenderer {
    std::string name;
    GstElement* element = nullptr;
    std::string device;
    bool isDefault = false;
};

// The system's audio sinks in the monitor's order.
std::vector<AudioDeviceCandidate> SystemAudioDevices();
// One device of the monitor as a candidate; the candidate keeps the device.
AudioDeviceCandidate CandidateOfDevice(GstDevice* device);

// Replaces where the outputs come from (empty: the system's); returns the
// previous source.
AudioDeviceSource SetAudioDeviceSource(AudioDeviceSource source);
// True while the outputs come from the system (no stand-in list is set).
bool ListsSystemAudioDevices();

// Whether an output belongs in the list at all: it has a name, and the
// name does not begin, in any case, with "DEFAULT" (the system's
// default-device entries) or "DIRECT" (a second entry of the same device).
bool IsListedOutput(const AudioDeviceCandidate& candidate);
// Makes the output's renderer; false (and `renderer` untouched) when it
// cannot be made.
bool MakeAudioRenderer(const AudioDeviceCandidate& candidate, AudioRenderer& renderer);

// One renderer per physical device, in the listed order: outputs that
// IsListedOutput turns away are skipped; the first output whose renderer
// cannot be made ends the list.
std::vector<AudioRenderer> ListAudioRenderers();
std::vector<AudioRenderer> KeepAudioRenderers(const std::vector<AudioDeviceCandidate>& candidates);

// The menu's text for each output, index for index: its description, and
// where two outputs share a description, the device's own name after it
// ("Null Output (korvo_one)"), so that they can be told apart.
std::vector<std::string> AudioDeviceLabels(const std::vector<std::string>& names,
                                           const std::vector<std::string>& devices);

}  // namespace korvo::playback
