// The names a manifest may give its outputs. They come from a file anyone
// can edit, so a name is taken only when it stays inside the package
// folder: relative, made of plain parts (no ".", "..", empty part or
// backslash), printable, and of bounded length.
#pragma once

#include <string>

namespace korvo::evidence {

inline constexpr std::size_t kMaxNameLength = 255;

bool IsPackageName(const std::string& name);

}  // namespace korvo::evidence
