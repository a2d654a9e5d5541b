// 128-bit identifiers of classes and interfaces, with the braced text form
// used in registry key names: {731C6E75-2B13-4C5F-9FDC-AE91C059419E}.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) return false;
    }
    return true;
}

inline constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace korvo::com {

// Upper-case braced form, 38 characters.
std::string GuidToString(const GUID& guid);

// Parses the braced form (either case); nullopt for anything else.
std::optional<GUID> GuidFromString(std::string_view text);

}  // namespace korvo::com
