// Per-channel packet time tables, the input of each channel's simple index.
#include <cstdlib>

#include "splitter/write/kvx_writers.h"

// Entry i of both arrays belongs to the channel's packet i, and only the first g_time_count
// entries hold values.
double* g_send_times[KVX_CHANNEL_SLOTS] = {};
double* g_durations[KVX_CHANNEL_SLOTS] = {};
uint32_t g_time_count[KVX_CHANNEL_SLOTS] = {};

namespace {

uint32_t g_time_capacity[KVX_CHANNEL_SLOTS] = {};

// Doubling keeps a long recording linear in its packet count.
bool Grow(int channel) {
    uint32_t capacity = g_time_capacity[channel] ? g_time_capacity[channel] * 2 : 256;
    // Doubling 2147483648 wraps to 0 in 32 bits, which this catches before realloc sees it.
    if (capacity <= g_time_capacity[channel]) return false;
    auto* sends =
        static_cast<double*>(std::realloc(g_send_times[channel], capacity * sizeof(double)));
    if (sends == nullptr) return false;
    // Stored at once, because realloc has already given up the old block. If the second realloc
    // fails, the capacity still names the old size, which both arrays can hold.
    g_send_times[channel] = sends;
    auto* durations =
        static_cast<double*>(std::realloc(g_durations[channel], capacity * sizeof(double)));
    if (durations == nullptr) return false;
    g_durations[channel] = durations;
    g_time_capacity[channel] = capacity;
    return true;
}

bool ValidChannel(int channel) {
    return channel >= 0 && channel < KVX_CHANNEL_SLOTS;
}

}  // namespace

int kvx_append_time(int channel, double send_time, double duration) {
    if (!ValidChannel(channel)) return KVX_ERROR_INTERNAL;
    // An unused channel compares 0 with 0 here, so its first append allocates 256 entries.
    if (g_time_count[channel] == g_time_capacity[channel] && !Grow(channel))
        return KVX_ERROR_OUTOFMEM;
    g_send_times[channel][g_time_count[channel]] = send_time;
    g_durations[channel][g_time_count[channel]] = duration;
    ++g_time_count[channel];
    return KVX_SUCCESS;
}

void kvx_release_times(int channel) {
    if (!ValidChannel(channel)) return;
    std::free(g_send_times[channel]);
    std::free(g_durations[channel]);
    g_send_times[channel] = nullptr;
    g_durations[channel] = nullptr;
    // Zeroed with the pointers, so a later append allocates again instead of writing through null.
    g_time_count[channel] = 0;
    g_time_capacity[channel] = 0;
}
