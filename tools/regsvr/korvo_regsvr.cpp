// korvo-regsvr: registers or removes an in-process server in the class
// registry by calling its DllRegisterServer or DllUnregisterServer.
//
//   korvo-regsvr [-u] [-s] [--system] MODULE
//     -u        remove the registration instead
//     -s        print nothing on success
//     --system  the registry of the tool's own installation, which every
//               user reads after their own (for package scripts)
// Without --system the registry is the user's: $KORVO_REGISTRY, else
// ~/.local/share/korvo/registry.
#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvo_version.h"
#include "platform/com/class_registry.h"
#include "platform/com/unknown.h"

namespace {

constexpr char kUsage[] =
    "usage: korvo-regsvr [-u] [-s] [--system] MODULE\n"
    "Registers the in-process server MODULE in the class registry.\n"
    "\n"
    "  -u         remove the registration instead\n"
    "  -s         print nothing on success\n"
    "  --system   use the registry of this installation (<prefix>/share/korvo/\n"
    "             registry), read by every user after their own\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Without --system the user's registry is used: $KORVO_REGISTRY, else\n"
    "$XDG_DATA_HOME/korvo/registry.\n";

struct Options {
    bool unregister = false;
    bool silent = false;
    bool system = false;
    const char* module = nullptr;
};

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// -1 when the arguments are good, else the exit status to end with.
int ParseArguments(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("korvo-regsvr %s\n", KORVO_VERSION);
            return 0;
        }
        if (std::strcmp(arg, "-u") == 0) {
            options->unregister = true;
        } else if (std::strcmp(arg, "-s") == 0) {
            options->silent = true;
        } else if (std::strcmp(arg, "--system") == 0) {
            options->system = true;
        } else if (arg[0] == '-' || options->module != nullptr) {
            return Usage();
        } else {
            options->module = arg;
        }
    }
    return options->module == nullptr ? Usage() : -1;
}

// The module registers itself in the registry KORVO_REGISTRY names.
bool ChooseSystemRegistry() {
    const std::string path = korvo::com::ClassRegistry::InstalledPath();
    if (path.empty()) {
        std::fprintf(stderr, "korvo-regsvr: --system needs the tool installed in <prefix>/bin\n");
        return false;
    }
    return ::setenv("KORVO_REGISTRY", path.c_str(), 1) == 0;
}

int CallEntry(const Options& options) {
    // A path with a slash keeps the loader from searching the library path.
    char resolved[PATH_MAX];
    if (realpath(options.module, resolved) == nullptr) {
        std::fprintf(stderr, "korvo-regsvr: %s: %s\n", options.module, std::strerror(errno));
        return 1;
    }
    void* handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "korvo-regsvr: cannot load %s: %s\n", resolved, dlerror());
        return 1;
    }
    const char* entry = options.unregister ? "DllUnregisterServer" : "DllRegisterServer";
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
    if (!options.silent) {
        std::printf("%s in %s succeeded (registry %s)\n", entry, resolved, registry.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (const int status = ParseArguments(argc, argv, &options); status >= 0) return status;
    if (options.system && !ChooseSystemRegistry()) return 1;
    return CallEntry(options);
}
