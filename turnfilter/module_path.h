// Absolute path of the library this code is linked into.
#pragma once

#include <string>

namespace korvo::turnfilter {

// Empty when the loader cannot tell.
std::string ModulePath();

}  // namespace korvo::turnfilter
