#include "turnfilter/module_path.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>

namespace korvo::turnfilter {

std::string ModulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ModulePath), &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    // The loader reports the name the module was opened with, which may be
    // relative; the registry needs a path that holds from anywhere.
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr) return {};
    return resolved;
}

}  // namespace korvo::turnfilter
