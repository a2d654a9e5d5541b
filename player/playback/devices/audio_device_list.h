// The audio outputs the sound of a recording can be sent to: listed once
// from GStreamer's device monitor (audio sinks), or from a stand-in list
// that tests give. UI thread only.
#pragma once

#include <gst/gst.h>

#include <functional>
#include <string>
#include <vector>

namespace korvo::playback {

// One output as the system lists it. `name` is empty when the device's
// name cannot be read; `create` makes its renderer (a new, floating
// element) or null when it cannot.
struct AudioDeviceCandidate {
    std::string name;
    std::function<GstElement*()> create;
};

using AudioDeviceSource = std::function<std::vector<AudioDeviceCandidate>()>;

// A kept output: its name and its renderer (one reference).
struct AudioRenderer {
    std::string name;
    GstElement* element = nullptr;
};

// The system's audio sinks in the monitor's order.
std::vector<AudioDeviceCandidate> SystemAudioDevices();

// Replaces where the outputs come from (empty: the system's); returns the
// previous source.
AudioDeviceSource SetAudioDeviceSource(AudioDeviceSource source);

// One renderer per physical device, in the listed order: outputs without a
// name are skipped, and so are those whose name begins, in any case, with
// "DEFAULT" (the system's default-device entries) or "DIRECT" (a second
// entry of the same device); the first output whose renderer cannot be made
// ends the list.
std::vector<AudioRenderer> ListAudioRenderers();
std::vector<AudioRenderer> KeepAudioRenderers(const std::vector<AudioDeviceCandidate>& candidates);

}  // namespace korvo::playback
