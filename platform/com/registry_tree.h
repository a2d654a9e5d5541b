// The in-memory form of the class registry: keys named by backslash paths
// ("CLSID\{...}\InprocServer32"), each with string values, the unnamed one
// being the key's default value. Key and value names compare
// case-insensitively but keep the case they were created with.
//
// Text form, one key per section, parents before children:
//
//   KORVO-REGISTRY 1
//   [CLSID\{731C6E75-2B13-4C5F-9FDC-AE91C059419E}]
//   @="Korvo Rotate Filter"
//   [CLSID\{731C6E75-2B13-4C5F-9FDC-AE91C059419E}\InprocServer32]
//   @="/usr/lib/libTurnFilter.so"
//   "ThreadingModel"="Both"
//
// Inside quotes, backslash escapes backslash, quote and line breaks (\n, \r).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/hresult.h"

namespace korvo::com {

class RegistryTree {
  public:
    // Parses the text form; ERROR_BADDB when it is not one.
    static LONG Parse(std::string_view text, RegistryTree* tree);
    std::string Serialize() const;

    // Creates `key` and any missing parents.
    LONG CreateKey(std::string_view key);
    bool HasKey(std::string_view key) const;
    LONG SetValue(std::string_view key, std::string_view name, std::string_view value);
    LONG QueryValue(std::string_view key, std::string_view name, std::string* value) const;
    LONG DeleteValue(std::string_view key, std::string_view name);
    // Refuses a key that still has subkeys (ERROR_ACCESS_DENIED).
    LONG DeleteKey(std::string_view key);
    // Removes `key` with every subkey, deepest first.
    LONG DeleteTree(std::string_view key);
    // Names (last path element) of the direct subkeys, in sorted order.
    LONG EnumSubKeys(std::string_view key, std::vector<std::string>* names) const;
    bool Empty() const { return keys_.empty(); }

    // A key path is usable when it has no empty elements and no control
    // characters.
    static bool IsValidKeyPath(std::string_view key);

  private:
    struct Key {
        std::string path;  // as first created
        // folded name -> (name as given, value)
        std::map<std::string, std::pair<std::string, std::string>> values;
    };

    const Key* Find(std::string_view key) const;
    Key* Find(std::string_view key);
    bool HasSubKeys(const std::string& folded) const;

    // folded path -> key; a map keeps parents ahead of their children.
    std::map<std::string, Key> keys_;
};

}  // namespace korvo::com
