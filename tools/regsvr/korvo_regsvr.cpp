// korvo-regsvr: registers or removes an in-process server in the class
// registry by calling its DllRegisterServer or DllUnregisterServer.
//
//   korvo-regsvr [-u] [-s] MODULE
//     -u  remove the registration instead
//     -s  print nothing on success
// The registry file is $KORVO_REGISTRY, else ~/.local/share/korvo/registry.
#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com/class_registry.h"
#include "platform/com/unknown.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: korvo-regsvr [-u] [-s] MODULE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    bool silent = false;
    const char* module = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0) {
            unregister = true;
        } else if (std::strcmp(argv[i], "-s") == 0) {
            silent = true;
        } else if (argv[i][0] == '-' || module != nullptr) {
            return Usage();
        } else {
            module = argv[i];
        }
    }
    if (module == nullptr) return Usage();

    // A path with a slash keeps the loader from searching the library path.
    char resolved[PATH_MAX];
    if (realpath(module, resolved) == nullptr) {
        std::fprintf(stderr, "korvo-regsvr: %s: %s\n", module, std::strerror(errno));
        return 1;
    }
    void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "korvo-regsvr: cannot load %s: %s\n", resolved, dlerror());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto call = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, entry));
    if (call == nullptr) {
        std::fprintf(stderr, "korvo-regsvr: %s has no %s\n", resolved, entry);
        return 1;
    }
    const HRESULT hr = call();
    const std::string registry = korvo::com::ClassRegistry::DefaultPath();
    if (FAILED(hr)) {
        std::fprintf(stderr, "korvo-regsvr: %s in %s failed: 0x%08X (registry %s)\n", entry,
                     resolved, static_cast<unsigned>(hr), registry.c_str());
        return 1;
    }
    if (!silent) {
        std::printf("%s in %s succeeded (registry %s)\n", entry, resolved, registry.c_str());
    }
    return 0;
}
