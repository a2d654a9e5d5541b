/*
 * Formats a time as UTC text of 20 characters for a four-digit year, or empty when gmtime_r fails.
 */
#include "evidence/export_time.h"

namespace korvo::evidence {

std::string IsoUtc(std::time_t when) {
    std::tm parts{};
    if (gmtime_r(&when, &parts) == nullptr) return {};
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::string(text, length);
}

}  // namespace korvo::evidence
