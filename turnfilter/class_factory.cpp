/*
 * Creates filter objects for COM clients and keeps the server's counts in step. A factory counts
 * as a live object from constructor to destructor, starts with one reference belonging to its
 * creator, and deletes itself when the last is released.
 */
#include "turnfilter/class_factory.h"

#include "turnfilter/server_counts.h"
#include "turnfilter/turn_filter.h"

namespace korvo::turnfilter {

TurnFilterFactory::TurnFilterFactory() {
    ObjectCreated();
}

TurnFilterFactory::~TurnFilterFactory() {
    ObjectDestroyed();
}

HRESULT TurnFilterFactory::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
        AddRef();
        *object = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TurnFilterFactory::AddRef() {
    return ++mRefs;
}

ULONG TurnFilterFactory::Release() {
    // Kept in a local because the members are gone after the delete.
    const ULONG left = --mRefs;
    if (left == 0) delete this;
    return left;
}

HRESULT TurnFilterFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr && !(riid == IID_IUnknown)) return E_NOINTERFACE;
    HRESULT hr = S_OK;
    TurnFilter* filter = TurnFilter::Create(outer, &hr);
    // Create may return null while hr still reads as success; the caller must not see success
    // without an object.
    if (filter == nullptr) return SUCCEEDED(hr) ? E_OUTOFMEMORY : hr;
    if (FAILED(hr)) {
        delete filter;
        return hr;
    }
    // Hold a reference while asking, so a failed query frees the object.
    filter->NonDelegatingAddRef();
    hr = filter->NonDelegatingQueryInterface(riid, object);
    filter->NonDelegatingRelease();
    return hr;
}

HRESULT TurnFilterFactory::LockServer(bool lock) {
    if (lock) {
        ServerLocked();
    } else {
        ServerUnlocked();
    }
    return S_OK;
}

}  // namespace korvo::turnfilter
