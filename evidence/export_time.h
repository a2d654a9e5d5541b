// The time of an export as the manifest records it: UTC, ISO 8601, to the
// second ("2026-12-17T06:50:00Z").
#pragma once

#include <ctime>
#include <string>

namespace korvo::evidence {

std::string IsoUtc(std::time_t when);

}  // namespace korvo::evidence
