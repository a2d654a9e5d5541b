// The rule of kvx_activity_stretches.h over one channel's figures.
#include <algorithm>
#include <cmath>
#include <new>

#include "splitter/read/kvx_result.h"
#include "splitter/write/kvx_activity_stretches.h"

namespace {

constexpr double kSpreads = 5.0;
constexpr double kMinRatio = 2.0;
constexpr double kMinRiseBytes = 32.0;
constexpr uint32_t kMaxGapSeconds = 2;
constexpr std::size_t kMinSeconds = 4;
// The median absolute deviation of normal noise times this is its
// standard deviation.
constexpr double kMadToSigma = 1.4826;

uint64_t KeyBytes(const kvx_channel_activity& f, uint32_t s) {
    return f.key_bytes != nullptr ? std::min(f.key_bytes[s], f.bytes[s]) : 0;
}

uint32_t KeyPictures(const kvx_channel_activity& f, uint32_t s) {
    return f.key_pictures != nullptr ? std::min(f.key_pictures[s], f.pictures[s]) : 0;
}

// Whether at least half of the seconds with pictures hold a predicted one.
bool MostlyPredicted(const kvx_channel_activity& f) {
    uint32_t with_pictures = 0;
    uint32_t with_predicted = 0;
    for (uint32_t s = 0; s < f.seconds; ++s) {
        if (f.pictures[s] == 0) continue;
        ++with_pictures;
        if (f.pictures[s] > KeyPictures(f, s)) ++with_predicted;
    }
    return with_predicted * 2 >= with_pictures;
}

// The mean picture size of second `s` (of its predicted pictures only when
// `predicted`); negative when it has none of them.
double SecondSize(const kvx_channel_activity& f, uint32_t s, bool predicted) {
    uint64_t bytes = f.bytes[s];
    uint32_t pictures = f.pictures[s];
    if (predicted) {
        bytes -= KeyBytes(f, s);
        pictures -= KeyPictures(f, s);
    }
    return pictures == 0 ? -1.0 : static_cast<double>(bytes) / pictures;
}

double Median(std::vector<double> values) {
    const std::size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + mid, values.end());
    const double upper = values[mid];
    if (values.size() % 2 != 0) return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + mid);
    return (lower + upper) / 2.0;
}

// The size a second must exceed to be active; negative when the channel
// has too few measured seconds to tell.
double Threshold(const std::vector<double>& sizes) {
    std::vector<double> measured;
    for (double size : sizes)
        if (size >= 0.0) measured.push_back(size);
    if (measured.size() < kMinSeconds) return -1.0;
    const double level = Median(measured);
    for (double& size : measured) size = std::fabs(size - level);
    const double spread = kMadToSigma * Median(std::move(measured));
    return std::max({level + kSpreads * spread, level * kMinRatio, level + kMinRiseBytes});
}

// Joins each active second to the stretch before it, or opens a new one.
void AddActiveSecond(const kvx_channel_activity& f, uint32_t s,
                     std::vector<kvx_activity_stretch>& out) {
    if (!out.empty() && s - out.back().end_second <= kMaxGapSeconds) {
        kvx_activity_stretch& last = out.back();
        for (uint32_t g = last.end_second; g <= s; ++g)
            last.peak_bytes = std::max(last.peak_bytes, f.bytes[g]);
        last.end_second = s + 1;
        return;
    }
    out.push_back({s, s + 1, f.bytes[s]});
}

void FindStretches(const kvx_channel_activity& f, std::vector<kvx_activity_stretch>& out) {
    const bool predicted = MostlyPredicted(f);
    std::vector<double> sizes(f.seconds);
    for (uint32_t s = 0; s < f.seconds; ++s) sizes[s] = SecondSize(f, s, predicted);
    const double threshold = Threshold(sizes);
    if (threshold < 0.0) return;
    for (uint32_t s = 0; s < f.seconds; ++s)
        if (sizes[s] > threshold) AddActiveSecond(f, s, out);
}

}  // namespace

int kvx_find_activity_stretches(const kvx_channel_activity* figures,
                                std::vector<kvx_activity_stretch>* out) {
    if (figures == nullptr || out == nullptr) return KVX_ERROR_INVALID_VALUE;
    out->clear();
    if (figures->seconds == 0) return KVX_SUCCESS;
    if (figures->bytes == nullptr || figures->pictures == nullptr) return KVX_ERROR_INVALID_VALUE;
    try {
        FindStretches(*figures, *out);
    } catch (const std::bad_alloc&) {
        out->clear();
        return KVX_ERROR_OUTOFMEM;
    }
    return KVX_SUCCESS;
}
