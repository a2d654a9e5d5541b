#include "player/playback/devices/audio_device_list.h"

#include <QString>
#include <memory>
#include <utility>

namespace korvo::playback {
namespace {

AudioDeviceSource& Source() {
    static AudioDeviceSource source;
    return source;
}

bool IsSecondaryEntry(const std::string& name) {
    const QString upper = QString::fromStdString(name).toUpper();
    return upper.startsWith(QLatin1String("DEFAULT")) || upper.startsWith(QLatin1String("DIRECT"));
}

AudioDeviceCandidate CandidateOf(GstDevice* device) {
    AudioDeviceCandidate candidate;
    if (gchar* name = gst_device_get_display_name(device)) {
        candidate.name = name;
        g_free(name);
    }
    GstDevice* held = GST_DEVICE(gst_object_ref(device));
    // The device object lives as long as the candidate can still make its
    // renderer.
    auto keep = std::shared_ptr<GstDevice>(held, [](GstDevice* d) { gst_object_unref(d); });
    candidate.create = [keep] { return gst_device_create_element(keep.get(), nullptr); };
    return candidate;
}

}  // namespace

std::vector<AudioDeviceCandidate> SystemAudioDevices() {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    std::vector<AudioDeviceCandidate> candidates;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
    // Without starting the monitor, the providers are probed once.
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item != nullptr; item = item->next) {
        candidates.push_back(CandidateOf(GST_DEVICE(item->data)));
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return candidates;
}

AudioDeviceSource SetAudioDeviceSource(AudioDeviceSource source) {
    return std::exchange(Source(), std::move(source));
}

std::vector<AudioRenderer> KeepAudioRenderers(const std::vector<AudioDeviceCandidate>& candidates) {
    std::vector<AudioRenderer> kept;
    for (const AudioDeviceCandidate& candidate : candidates) {
        if (candidate.name.empty() || IsSecondaryEntry(candidate.name)) continue;
        GstElement* element = candidate.create ? candidate.create() : nullptr;
        if (element == nullptr) break;
        kept.push_back({candidate.name, GST_ELEMENT(gst_object_ref_sink(element))});
    }
    return kept;
}

std::vector<AudioRenderer> ListAudioRenderers() {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    return KeepAudioRenderers(Source() ? Source()() : SystemAudioDevices());
}

}  // namespace korvo::playback
