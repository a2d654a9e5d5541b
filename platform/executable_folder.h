// Folder of the running program, where "test.kvx" and "Config.INI" live.
#pragma once

#include <string>

namespace korvo::platform {

// Directory of /proc/self/exe without a trailing slash; "." when it cannot be
// read.
std::string ExecutableFolder();

}  // namespace korvo::platform
