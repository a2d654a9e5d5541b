// The split without its activity figures, for activity_bench_off only: the
// split loop still calls ActivityFigures::Add once per picture, which does
// nothing here, so the difference to the product's split is what the
// gathering costs apart from that call.
#include "splitter/read/kvx_result.h"
#include "splitter/write/activity.h"
#include "splitter/write/kvx_activity.h"

namespace kvx_write_detail {

void ActivityFigures::Add(int, uint32_t, uint32_t, bool) {}

void KeepActivity(ActivityFigures&&) {}

}  // namespace kvx_write_detail

int kvx_last_activity(int channel, kvx_channel_activity* out) {
    if (out == nullptr || channel < 1 || channel > 4) return KVX_ERROR_INTERNAL;
    *out = {};
    return KVX_SUCCESS;
}
