/*
 * Converts GUIDs to and from their braced text form. Parsing checks the fixed layout first and
 * then reads hex fields at known offsets, so ReadHex needs no bounds checks of its own.
 */
#include "platform/com/guid.h"

#include <cstdio>

namespace korvo::com {

std::string GuidToString(const GUID& g) {
    // 38 characters plus the terminating null.
    char text[39];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at `pos`; false on any non-hex character.
bool ReadHex(std::string_view text, size_t pos, int digits, std::uint32_t* out) {
    std::uint32_t value = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = HexValue(text[pos + i]);
        if (v < 0) return false;
        value = value << 4 | static_cast<std::uint32_t>(v);
    }
    *out = value;
    return true;
}

}  // namespace

std::optional<GUID> GuidFromString(std::string_view text) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' ||
        text[14] != '-' || text[19] != '-' || text[24] != '-') {
        return std::nullopt;
    }
    GUID g{};
    std::uint32_t v = 0;
    if (!ReadHex(text, 1, 8, &v)) return std::nullopt;
    g.Data1 = v;
    if (!ReadHex(text, 10, 4, &v)) return std::nullopt;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!ReadHex(text, 15, 4, &v)) return std::nullopt;
    g.Data3 = static_cast<std::uint16_t>(v);
    // Offsets of the Data4 byte pairs: two before the dash at 24, six after it. The last pair
    // takes 35 and 36, just before the brace at 37.
    static constexpr size_t kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kBytePos[i], 2, &v)) return std::nullopt;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
}

}  // namespace korvo::com
