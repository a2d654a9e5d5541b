// What a client of the rotation filter needs: its class identifier, the
// IRotation interface through which the rotation mode is read and set, and
// IKorvoFilter, through which the object hands out the GStreamer element
// that does the work. Header only; clients link nothing of the filter and
// create it with CoCreateInstance(CLSID_TurnFilter, ...).
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;

// {731C6E75-2B13-4C5F-9FDC-AE91C059419E}
inline constexpr CLSID CLSID_TurnFilter{
    0x731C6E75, 0x2B13, 0x4C5F, {0x9F, 0xDC, 0xAE, 0x91, 0xC0, 0x59, 0x41, 0x9E}};

// {E796A888-3E9E-4340-9900-EF89E94A08F1}
inline constexpr IID IID_IRotation{
    0xE796A888, 0x3E9E, 0x4340, {0x99, 0x00, 0xEF, 0x89, 0xE9, 0x4A, 0x08, 0xF1}};

// {1BD2C1A9-6573-4525-9B48-F5D05F9AD1C1}
inline constexpr IID IID_IKorvoFilter{
    0x1BD2C1A9, 0x6573, 0x4525, {0x9B, 0x48, 0xF5, 0xD0, 0x5F, 0x9A, 0xD1, 0xC1}};

// The filter's friendly name: its registry entry, and the name clients give
// its element in a pipeline.
inline constexpr const char kTurnFilterName[] = "Korvo Rotate Filter";
inline constexpr const char kTurnFilterInputPin[] = "XForm In";
inline constexpr const char kTurnFilterOutputPin[] = "XForm Out";

// Rotation modes: 0 none, 1 a quarter turn clockwise, 2 a half turn, 3 a
// quarter turn anticlockwise, 4 upside down, 5 mirrored, 6 transposed
// (top-left corner kept). Other values are stored as given; such a filter
// passes black frames of the input size.
struct IRotation : IUnknown {
    // E_FAIL, changing nothing, while "XForm Out" is linked; S_OK otherwise.
    // A new mode takes effect when the output is linked again.
    virtual HRESULT SetRotation(const std::int32_t* mode) = 0;
    // E_FAIL, leaving *mode alone, while "XForm Out" is linked.
    virtual HRESULT GetRotation(std::int32_t* mode) = 0;

  protected:
    ~IRotation() = default;
};

// The filter as a pipeline element. "XForm In" is the element's "sink"
// pad, "XForm Out" its "src" pad.
struct IKorvoFilter : IPersist {
    // A new reference to the element, named kTurnFilterName until the
    // caller renames it; gst_bin_add does not take this reference over, so
    // the caller drops it with gst_object_unref when done.
    virtual HRESULT GetElement(GstElement** element) = 0;
    virtual HRESULT GetPinCount(int* count) = 0;
    // Name of pin 0 ("XForm In") or 1 ("XForm Out"); E_INVALIDARG otherwise.
    virtual HRESULT GetPinName(int index, const char** name) = 0;
    // A new reference to the pad standing for the named pin;
    // VFW_E_NOT_FOUND for other names.
    virtual HRESULT FindPin(const char* name, GstPad** pad) = 0;

  protected:
    ~IKorvoFilter() = default;
};
