#include "platform/com/com_runtime.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/com/class_registry.h"
#include "platform/message_box.h"

namespace {

thread_local int tInitCount = 0;

// Modules loaded by this layer, by path. Guarded by the mutex; the handles
// are released by CoFreeUnusedLibraries only.
struct ModuleTable {
    std::mutex lock;
    std::map<std::string, void*> handles;
};

ModuleTable& Modules() {
    static ModuleTable table;
    return table;
}

// A registry file that is not one (cut short, overwritten, edited by hand)
// is passed over as if it were missing; the user hears of it once per file
// and run, not once per graph, with the file named so it can be repaired.
void ReportDamagedRegistry(const std::string& file) {
    static std::mutex lock;
    static std::set<std::string> reported;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!reported.insert(file).second) return;
    }
    korvo::platform::ShowMessage("The class registry file \"" + file +
                                     "\" is damaged and was not read. Filters registered in it "
                                     "cannot be used until they are registered again.",
                                 "KorvoMediaPlayer");
}

// Path of the in-process server registered for `clsid` in the first
// registry that knows the class, or empty.
std::string ServerPath(REFCLSID clsid) {
    const std::string key = "CLSID\\" + korvo::com::GuidToString(clsid) + "\\InprocServer32";
    for (const std::string& file : korvo::com::ClassRegistry::LookupPaths()) {
        std::string path;
        const LONG rc = korvo::com::ClassRegistry(file).QueryValue(key, "", &path);
        if (rc == ERROR_SUCCESS) return path;
        if (rc == ERROR_BADDB) ReportDamagedRegistry(file);
    }
    return {};
}

HRESULT LoadModule(const std::string& path, void** handle) {
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> guard(table.lock);
    if (auto it = table.handles.find(path); it != table.handles.end()) {
        *handle = it->second;
        return S_OK;
    }
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) return CO_E_DLLNOTFOUND;
    table.handles.emplace(path, h);
    *handle = h;
    return S_OK;
}

}  // namespace

HRESULT CoInitialize(void* reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void*, DWORD) {
    return tInitCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (tInitCount > 0) --tInitCount;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (tInitCount == 0) return CO_E_NOTINITIALIZED;
    if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    const std::string path = ServerPath(clsid);
    if (path.empty()) return REGDB_E_CLASSNOTREG;
    void* handle = nullptr;
    if (const HRESULT hr = LoadModule(path, &handle); FAILED(hr)) return hr;
    auto entry = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
    if (entry == nullptr) return CO_E_ERRORINDLL;
    return entry(clsid, riid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                         void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    hr = factory->CreateInstance(outer, riid, object);
    factory->Release();
    return hr;
}

void CoFreeUnusedLibraries() {
    ModuleTable& table = Modules();
    std::lock_guard<std::mutex> guard(table.lock);
    for (auto it = table.handles.begin(); it != table.handles.end();) {
        auto canUnload = reinterpret_cast<DllCanUnloadNowFn>(dlsym(it->second, "DllCanUnloadNow"));
        if (canUnload != nullptr && canUnload() == S_OK) {
            dlclose(it->second);
            it = table.handles.erase(it);
        } else {
            ++it;
        }
    }
}
