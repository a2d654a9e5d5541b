#include "turnfilter/element_source.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "turnfilter/irotation.h"
#include "turnfilter/module_path.h"
#include "turnfilter/turn_element.h"

namespace korvo::turnfilter {

namespace {

// Once the element's type is registered with GLib, which can never forget
// it, unloading the module would leave the type pointing at unmapped code.
void PinModule(const std::string& path) {
    static std::once_flag once;
    std::call_once(once, [&] {
        if (!path.empty()) dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    });
}

}  // namespace

GstElement* NewTurnElement() {
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, nullptr)) return nullptr;
    const std::string path = ModulePath();
    PinModule(path);
    GstElement* element = gst_element_factory_make(KORVO_TURN_ELEMENT_FACTORY, kTurnFilterName);
    if (element == nullptr && !path.empty()) {
        // Not on the plugin path: register this very module as the plugin.
        if (GstPlugin* plugin = gst_plugin_load_file(path.c_str(), nullptr)) {
            gst_object_unref(plugin);
        }
        element = gst_element_factory_make(KORVO_TURN_ELEMENT_FACTORY, kTurnFilterName);
    }
    if (element == nullptr) {
        element =
            GST_ELEMENT(g_object_new(KORVO_TYPE_TURN_ELEMENT, "name", kTurnFilterName, nullptr));
    }
    return element;
}

}  // namespace korvo::turnfilter
