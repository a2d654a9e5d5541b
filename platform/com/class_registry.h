// The class registry: where in-process servers record their class
// identifiers and module paths, and where object creation looks them up. It
// stands in for the classes root of the recorder's home platform and is kept
// in one text file per user (see RegistryTree for its form).
//
// Every change reads the file, applies the change and writes a temporary file
// that replaces the old one, all under an exclusive lock on a companion
// ".lock" file, so concurrent writers never lose each other's keys and
// readers never see half a file. Results are Win32 error codes.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/hresult.h"
#include "platform/com/registry_tree.h"

namespace korvo::com {

class ClassRegistry {
  public:
    explicit ClassRegistry(std::string file) : file_(std::move(file)) {}

    // $KORVO_REGISTRY when set, else $XDG_DATA_HOME/korvo/registry
    // (~/.local/share/korvo/registry).
    static std::string DefaultPath();
    static ClassRegistry Default() { return ClassRegistry(DefaultPath()); }

    // The registries object creation reads; the first one that holds a class
    // decides. $KORVO_REGISTRY alone when set, so that a test sees exactly
    // what it registered. Otherwise the user's own (which always wins), the
    // build's own when the program runs from the build tree that made it,
    // then the ones written at install time, which the program never
    // writes: the one of the prefix the program runs from, then
    // korvo/registry in each $XDG_DATA_DIRS folder.
    static std::vector<std::string> LookupPaths();
    // The install-time registry of the running program's prefix,
    // <prefix>/share/korvo/registry; "" when it does not run from <prefix>/bin.
    static std::string InstalledPath();

    const std::string& path() const { return file_; }

    LONG CreateKey(std::string_view key);
    // ERROR_SUCCESS when the key exists, ERROR_FILE_NOT_FOUND otherwise.
    LONG OpenKey(std::string_view key) const;
    // An empty `name` is the key's default value. The key must exist.
    LONG SetValue(std::string_view key, std::string_view name, std::string_view value);
    LONG QueryValue(std::string_view key, std::string_view name, std::string* value) const;
    LONG DeleteValue(std::string_view key, std::string_view name);
    // Refuses a key with subkeys, as the home platform does.
    LONG DeleteKey(std::string_view key);
    LONG DeleteTree(std::string_view key);
    LONG EnumSubKeys(std::string_view key, std::vector<std::string>* names) const;

  private:
    LONG Read(RegistryTree* tree) const;
    // Runs `change` on the current content under the lock and stores the
    // result when `change` succeeds.
    LONG Update(const std::function<LONG(RegistryTree&)>& change);

    std::string file_;
};

}  // namespace korvo::com
