// The entry points of the in-process server.
#include <new>
#include <string>

#include "platform/com/class_registry.h"
#include "platform/com/com_runtime.h"
#include "platform/com/filter_mapper.h"
#include "turnfilter/class_factory.h"
#include "turnfilter/irotation.h"
#include "turnfilter/module_path.h"
#include "turnfilter/server_counts.h"

using korvo::com::ClassRegistry;
using korvo::com::FilterMapper;

namespace {

std::string ClassKey() {
    return "CLSID\\" + korvo::com::GuidToString(CLSID_TurnFilter);
}

// The class key with its friendly name and the server's module.
HRESULT RegisterClassKeys(ClassRegistry& registry, const std::string& module) {
    const std::string key = ClassKey();
    const std::string server = key + "\\InprocServer32";
    // Each step runs only if the one before succeeded, so rc holds the first error. Keys written
    // before a failure stay in place.
    LONG rc = registry.CreateKey(key);
    if (rc == ERROR_SUCCESS) rc = registry.SetValue(key, "", kTurnFilterName);
    if (rc == ERROR_SUCCESS) rc = registry.CreateKey(server);
    if (rc == ERROR_SUCCESS) rc = registry.SetValue(server, "", module);
    // "Both" lets the object be created directly in either kind of COM apartment.
    if (rc == ERROR_SUCCESS) rc = registry.SetValue(server, "ThreadingModel", "Both");
    return HRESULT_FROM_WIN32(rc);
}

// Removes any earlier filter registration and, when asked, adds the new one.
HRESULT UpdateFilterRegistration(ClassRegistry& registry, bool add) {
    CoInitialize(nullptr);
    FilterMapper mapper(registry);
    HRESULT hr = mapper.UnregisterFilter(CLSID_TurnFilter);
    // Nothing to remove is no failure; without this a first registration would stop here.
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) hr = S_OK;
    if (SUCCEEDED(hr) && add) {
        // This merit keeps automatic graph building from choosing the filter; clients have to ask
        // for it by class.
        hr = mapper.RegisterFilter(CLSID_TurnFilter, kTurnFilterName, MERIT_DO_NOT_USE);
    }
    CoFreeUnusedLibraries();
    CoUninitialize();
    return hr;
}

}  // namespace

extern "C" {

HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // The interface is checked first, so a request wrong in both respects gets E_NOINTERFACE.
    if (!(riid == IID_IUnknown) && !(riid == IID_IClassFactory)) return E_NOINTERFACE;
    if (!(clsid == CLSID_TurnFilter)) return CLASS_E_CLASSNOTAVAILABLE;
    // The factory is born with one reference, which passes to the caller, so there is no AddRef
    // here.
    auto* factory = new (std::nothrow) korvo::turnfilter::TurnFilterFactory();
    if (factory == nullptr) return E_OUTOFMEMORY;
    *object = static_cast<IClassFactory*>(factory);
    return S_OK;
}

HRESULT DllCanUnloadNow() {
    return korvo::turnfilter::ServerInUse() ? S_FALSE : S_OK;
}

HRESULT DllRegisterServer() {
    const std::string module = korvo::turnfilter::ModulePath();
    if (module.empty()) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    ClassRegistry registry = ClassRegistry::Default();
    // The class keys go in first; if they fail, the filter registration is not touched.
    if (const HRESULT hr = RegisterClassKeys(registry, module); FAILED(hr)) return hr;
    return UpdateFilterRegistration(registry, true);
}

HRESULT DllUnregisterServer() {
    if (korvo::turnfilter::ModulePath().empty()) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    ClassRegistry registry = ClassRegistry::Default();
    // Runs in the reverse order of registration. If the filter entry cannot be removed, the class
    // key stays and the call can be repeated.
    if (const HRESULT hr = UpdateFilterRegistration(registry, false); FAILED(hr)) return hr;
    return HRESULT_FROM_WIN32(registry.DeleteTree(ClassKey()));
}

}  // extern "C"
