// Profile (INI) files with the semantics programs on the recorder's home
// platform rely on: section and key names compare case-insensitively, lines
// this code does not touch are kept as they were, the file is created on the
// first write and replaced atomically.
#pragma once

#include <string>

namespace korvo::platform {

// Integer value of `key` in `section`, or `fallback` when the file, the
// section or the key is missing. Leading digits are read like atoi: "12abc"
// gives 12, text without digits gives 0.
int GetPrivateProfileInt(const std::string& section, const std::string& key, int fallback,
                         const std::string& path);

// String value of `key` in `section` (surrounding blanks and one pair of
// enclosing quotes removed), or `fallback`.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& fallback, const std::string& path);

// Sets `key` in `section` to `value`, adding the section or key when missing.
// Returns false when the file cannot be written.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& path);

// Removes `key` from `section` (or, with an empty key, the whole section).
bool DeletePrivateProfileEntry(const std::string& section, const std::string& key,
                               const std::string& path);

}  // namespace korvo::platform
