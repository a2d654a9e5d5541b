/*
 * Splits a candidate name at its slashes in one pass, judging each part as it ends and refusing
 * the whole name at the first bad character or part.
 */
#include "evidence/manifest_names.h"

namespace korvo::evidence {
namespace {

bool PlainPart(const std::string& part) {
    return !part.empty() && part != "." && part != "..";
}

}  // namespace

bool IsPackageName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == '/') return false;
    std::string part;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Control characters and the other separator some systems use.
        if (byte < 0x20 || byte == 0x7f || c == '\\') return false;
        if (c != '/') {
            part.push_back(c);
            continue;
        }
        if (!PlainPart(part)) return false;
        part.clear();
    }
    // The last part has no slash after it; "a/" fails here on an empty one.
    return PlainPart(part);
}

}  // namespace korvo::evidence
