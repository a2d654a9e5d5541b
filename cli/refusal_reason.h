// Why kvxsplit refuses a recording, in words, beside the library's code:
// the system's reason when a file cannot be opened or written, and which
// check refused a file that could be opened.
#pragma once

#include <cstdint>
#include <string>

#include "splitter/write/kvx_split.h"

namespace kvxsplit {

// What is known when the library answered `code` for `recording`.
struct Refusal {
    std::string recording;
    int code = 0;
    // kvx_open_recording answered `code`; otherwise the split or the check.
    bool at_open = true;
    // The header's packet count; 0 when it gives none (never finished).
    uint64_t declared_packets = 0;
};

// The reason in words; "" when there is nothing to add to the code's name.
// After the split or the check, `stats` are the library's last statistics.
std::string RefusalReason(const Refusal& refusal, const kvx_split_stats& stats);

// Prints "kvxsplit: REASON" on standard error when there is a reason.
void PrintRefusalReason(const std::string& reason);

}  // namespace kvxsplit
