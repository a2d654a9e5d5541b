/*
 * Finds the audio outputs and makes a GStreamer renderer for each one kept. Candidates come from
 * the installed source or, when none is set, from a probe of the system's devices; they are
 * filtered by name, and only then is an element created. Labels are worked out separately, from
 * the names and device strings alone.
 */
#include "player/playback/devices/audio_device_list.h"

#include <QString>
#include <algorithm>
#include <memory>
#include <utility>

namespace korvo::playback {
namespace {

// Built on first use, so it is ready whenever it is first asked for. While it is empty, the
// system's devices are listed.
AudioDeviceSource& Source() {
    static AudioDeviceSource source;
    return source;
}

// Only the start of the name counts, in either case: "Default Output" matches, "My default" does
// not.
bool IsSecondaryEntry(const std::string& name) {
    const QString upper = QString::fromStdString(name).toUpper();
    return upper.startsWith(QLatin1String("DEFAULT")) || upper.startsWith(QLatin1String("DIRECT"));
}

bool IsDefaultDevice(GstDevice* device) {
    GstStructure* properties = gst_device_get_properties(device);
    // Stays FALSE when the device has no properties or no such boolean field, since the getter
    // then leaves it alone.
    gboolean isDefault = FALSE;
    if (properties != nullptr) {
        gst_structure_get_boolean(properties, "is-default", &isDefault);
        gst_structure_free(properties);
    }
    return isDefault;
}

// The device's own name as its renderer is told it; empty when the
// renderer has no `device` property.
std::string OwnDeviceName(GstElement* renderer) {
    GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(renderer), "device");
    // g_object_get writes through a gchar pointer below, which fits only a string property. The
    // string it returns is a copy, hence the g_free.
    if (spec == nullptr || spec->value_type != G_TYPE_STRING) return {};
    gchar* own = nullptr;
    g_object_get(renderer, "device", &own, nullptr);
    std::string name = own != nullptr ? own : "";
    g_free(own);
    return name;
}

}  // namespace

AudioDeviceCandidate CandidateOfDevice(GstDevice* device) {
    AudioDeviceCandidate candidate;
    if (gchar* name = gst_device_get_display_name(device)) {
        candidate.name = name;
        g_free(name);
    }
    candidate.isDefault = IsDefaultDevice(device);
    // A reference of its own, because SystemAudioDevices drops the list's references once the
    // candidates are built. Copies of a candidate share it through `keep`, and the last one to go
    // releases it.
    GstDevice* held = GST_DEVICE(gst_object_ref(device));
    // The device object lives as long as the candidate can still make its
    // renderer.
    auto keep = std::shared_ptr<GstDevice>(held, [](GstDevice* d) { gst_object_unref(d); });
    candidate.create = [keep] { return gst_device_create_element(keep.get(), nullptr); };
    return candidate;
}

std::vector<AudioDeviceCandidate> SystemAudioDevices() {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    std::vector<AudioDeviceCandidate> candidates;
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Sink", nullptr);
    // Without starting the monitor, the providers are probed once.
    GList* devices = gst_device_monitor_get_devices(monitor);
    for (GList* item = devices; item != nullptr; item = item->next) {
        candidates.push_back(CandidateOfDevice(GST_DEVICE(item->data)));
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return candidates;
}

// Returns the source that was set before, so a caller can put it back afterwards.
AudioDeviceSource SetAudioDeviceSource(AudioDeviceSource source) {
    return std::exchange(Source(), std::move(source));
}

bool ListsSystemAudioDevices() {
    return !Source();
}

bool IsListedOutput(const AudioDeviceCandidate& candidate) {
    return !candidate.name.empty() && !IsSecondaryEntry(candidate.name);
}

bool MakeAudioRenderer(const AudioDeviceCandidate& candidate, AudioRenderer& renderer) {
    GstElement* element = candidate.create ? candidate.create() : nullptr;
    if (element == nullptr) return false;
    renderer.name = candidate.name;
    // A new element comes with a floating reference; sinking it gives the renderer a full one that
    // a later owner, such as a bin, cannot take over.
    renderer.element = GST_ELEMENT(gst_object_ref_sink(element));
    renderer.device = OwnDeviceName(renderer.element);
    renderer.isDefault = candidate.isDefault;
    return true;
}

std::vector<AudioRenderer> KeepAudioRenderers(const std::vector<AudioDeviceCandidate>& candidates) {
    std::vector<AudioRenderer> kept;
    for (const AudioDeviceCandidate& candidate : candidates) {
        if (!IsListedOutput(candidate)) continue;
        AudioRenderer renderer;
        // A listed candidate that yields no element ends the list, while an unlisted one is merely
        // passed over: if the second of three listed outputs fails, only the first is kept.
        if (!MakeAudioRenderer(candidate, renderer)) break;
        kept.push_back(std::move(renderer));
    }
    return kept;
}

std::vector<AudioRenderer> ListAudioRenderers() {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    return KeepAudioRenderers(Source() ? Source()() : SystemAudioDevices());
}

std::vector<std::string> AudioDeviceLabels(const std::vector<std::string>& names,
                                           const std::vector<std::string>& devices) {
    std::vector<std::string> labels = names;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // Counted in `names`, not in `labels`, whose earlier entries may already carry a suffix
        // that would make the last twin look unique. Two "Speakers" on hw:0 and hw:1 become
        // "Speakers (hw:0)" and "Speakers (hw:1)"; a twin without a device string keeps its bare
        // name.
        const bool shared = std::count(names.begin(), names.end(), names[k]) > 1;
        if (shared && k < devices.size() && !devices[k].empty())
            labels[k] += " (" + devices[k] + ")";
    }
    return labels;
}

}  // namespace korvo::playback
