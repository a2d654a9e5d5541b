/*
 * Makes the filter as a COM object, fetches its GStreamer element through one interface and sets
 * its mode through another. Interfaces queried on the way are released before returning.
 */
#include "player/playback/graph/rotation_filter.h"

#include "platform/com/com_runtime.h"
#include "turnfilter/irotation.h"

namespace korvo::playback {

HRESULT CreateRotationFilter(IUnknown** filter, GstElement** element) {
    *filter = nullptr;
    *element = nullptr;
    IUnknown* object = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_TurnFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&object));
    if (FAILED(hr)) return hr;
    IKorvoFilter* korvo = nullptr;
    hr = object->QueryInterface(IID_IKorvoFilter, reinterpret_cast<void**>(&korvo));
    if (SUCCEEDED(hr)) {
        hr = korvo->GetElement(element);
        korvo->Release();
    }
    if (FAILED(hr) || *element == nullptr) {
        object->Release();
        *element = nullptr;
        // Should GetElement report success without an element, `hr` holds a success code; E_FAIL
        // goes out so that a FAILED test catches it.
        return FAILED(hr) ? hr : E_FAIL;
    }
    *filter = object;
    return S_OK;
}

bool ApplyRotation(IUnknown* filter, int mode) {
    if (filter == nullptr) return false;
    IRotation* rotation = nullptr;
    if (FAILED(filter->QueryInterface(IID_IRotation, reinterpret_cast<void**>(&rotation)))) {
        return false;
    }
    std::int32_t current = 0;
    rotation->GetRotation(&current);
    // SetRotation reads the mode through a pointer to 32 bits.
    const std::int32_t wanted = mode;
    rotation->SetRotation(&wanted);
    rotation->Release();
    return true;
}

}  // namespace korvo::playback
