/*
 * Wraps a GStreamer element in a COM object that can be aggregated. The public IUnknown methods
 * forward to mOwner, which is the outer object or else mInner, while the NonDelegating ones do
 * this object's own lookup and counting. Rotation calls go to the element's property, and pin
 * calls map the filter's pin names to the element's pads.
 */
#include "turnfilter/turn_filter.h"

#include <cstring>
#include <new>

#include "turnfilter/element_source.h"
#include "turnfilter/server_counts.h"

namespace korvo::turnfilter {

namespace {

// Parallel tables: index 0 pairs the input pin with pad "sink", index 1 the output pin with "src";
// FindPin relies on the shared order.
const char* const kPinNames[] = {kTurnFilterInputPin, kTurnFilterOutputPin};
const char* const kPadNames[] = {"sink", "src"};

}  // namespace

// Writes result only on failure, so the caller presets it. Without an element the filter is still
// returned, along with E_FAIL.
TurnFilter* TurnFilter::Create(IUnknown* outer, HRESULT* result) {
    auto* filter = new (std::nothrow) TurnFilter(outer);
    if (filter == nullptr) {
        *result = E_OUTOFMEMORY;
        return nullptr;
    }
    if (filter->mElement == nullptr) *result = E_FAIL;
    return filter;
}

TurnFilter::TurnFilter(IUnknown* outer) : mOwner(outer != nullptr ? outer : &mInner) {
    ObjectCreated();
    mElement = NewTurnElement();
    // Turns a floating reference into an owned one, which the destructor drops.
    if (mElement != nullptr) gst_object_ref_sink(mElement);
}

TurnFilter::~TurnFilter() {
    if (mElement != nullptr) gst_object_unref(mElement);
    ObjectDestroyed();
}

HRESULT TurnFilter::NonDelegatingQueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    IUnknown* found = nullptr;
    if (riid == IID_IUnknown) {
        found = &mInner;
    } else if (riid == IID_IRotation) {
        found = static_cast<IRotation*>(this);
    } else if (riid == IID_IKorvoFilter || riid == IID_IPersist) {
        found = static_cast<IKorvoFilter*>(this);
    } else if (riid == IID_IAMovieSetup) {
        found = static_cast<IAMovieSetup*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Counts through the pointer handed out: for all but IID_IUnknown that reaches mOwner, so an
    // aggregate's outer object takes the reference.
    found->AddRef();
    *object = found;
    return S_OK;
}

ULONG TurnFilter::NonDelegatingAddRef() {
    return ++mRefs;
}

ULONG TurnFilter::NonDelegatingRelease() {
    // Kept in a local because the members are gone after the delete.
    const ULONG left = --mRefs;
    if (left == 0) delete this;
    return left;
}

HRESULT TurnFilter::QueryInterface(REFIID riid, void** object) {
    return mOwner->QueryInterface(riid, object);
}

ULONG TurnFilter::AddRef() {
    return mOwner->AddRef();
}

ULONG TurnFilter::Release() {
    return mOwner->Release();
}

bool TurnFilter::OutputLinked() const {
    GstPad* src = gst_element_get_static_pad(mElement, "src");
    const bool linked = src != nullptr && gst_pad_is_linked(src);
    if (src != nullptr) gst_object_unref(src);
    return linked;
}

// The mode is kept in the element, so the element and this object never
// disagree about it.
HRESULT TurnFilter::SetRotation(const std::int32_t* mode) {
    if (mode == nullptr) return E_POINTER;
    // Refused while the output is linked; otherwise the value is stored without a range check, so
    // 9 succeeds too.
    if (OutputLinked()) return E_FAIL;
    g_object_set(mElement, "rotation", static_cast<gint>(*mode), nullptr);
    return S_OK;
}

HRESULT TurnFilter::GetRotation(std::int32_t* mode) {
    if (mode == nullptr) return E_POINTER;
    if (OutputLinked()) return E_FAIL;
    gint value = 0;
    g_object_get(mElement, "rotation", &value, nullptr);
    *mode = value;
    return S_OK;
}

HRESULT TurnFilter::GetClassID(CLSID* clsid) {
    if (clsid == nullptr) return E_POINTER;
    *clsid = CLSID_TurnFilter;
    return S_OK;
}

// The caller receives its own reference and must unref it.
HRESULT TurnFilter::GetElement(GstElement** element) {
    if (element == nullptr) return E_POINTER;
    *element = GST_ELEMENT(gst_object_ref(mElement));
    return S_OK;
}

HRESULT TurnFilter::GetPinCount(int* count) {
    if (count == nullptr) return E_POINTER;
    *count = 2;
    return S_OK;
}

HRESULT TurnFilter::GetPinName(int index, const char** name) {
    if (name == nullptr) return E_POINTER;
    if (index < 0 || index > 1) return E_INVALIDARG;
    *name = kPinNames[index];
    return S_OK;
}

// Names match case-sensitively; a pad that is found carries a reference the caller must release.
HRESULT TurnFilter::FindPin(const char* name, GstPad** pad) {
    if (name == nullptr || pad == nullptr) return E_POINTER;
    *pad = nullptr;
    for (int i = 0; i < 2; ++i) {
        if (std::strcmp(name, kPinNames[i]) == 0) {
            *pad = gst_element_get_static_pad(mElement, kPadNames[i]);
            return *pad != nullptr ? S_OK : VFW_E_NOT_FOUND;
        }
    }
    return VFW_E_NOT_FOUND;
}

}  // namespace korvo::turnfilter
