#include "player/playback/graph/output_lead.h"

#include <gst/audio/gstaudiobasesink.h>

#include <algorithm>

#include "player/playback/graph/pipeline_transport.h"

namespace korvo::playback {
namespace {

// A lead beyond this is not a clock that ran on while waiting.
constexpr GstClockTime kLongestLead = 500 * GST_MSECOND;

// The pipeline's sound sink (a new reference), or null.
GstAudioBaseSink* SoundSinkOf(GstElement* pipeline) {
    GstIterator* sinks = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    GstAudioBaseSink* found = nullptr;
    while (found == nullptr && gst_iterator_next(sinks, &item) == GST_ITERATOR_OK) {
        auto* element = GST_ELEMENT(g_value_get_object(&item));
        if (GST_IS_AUDIO_BASE_SINK(element)) found = GST_AUDIO_BASE_SINK(gst_object_ref(element));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(sinks);
    return found;
}

bool InternalTime(GstAudioBaseSink* sink, GstClockTime& time) {
    if (sink->provided_clock == nullptr) return false;
    time = gst_clock_get_internal_time(sink->provided_clock);
    return GST_CLOCK_TIME_IS_VALID(time);
}

}  // namespace

void OutputLead::Opened(GstElement* pipeline) {
    mMeasuring = false;
    GstAudioBaseSink* sink = SoundSinkOf(pipeline);
    if (sink == nullptr) return;
    mOpenedAt = gst_clock_get_time(SharedPlaybackClock());
    mMeasuring = InternalTime(sink, mInternalAtOpen);
    gst_object_unref(sink);
}

void OutputLead::Apply(GstElement* pipeline, GstClockTime base) {
    GstAudioBaseSink* sink = SoundSinkOf(pipeline);
    if (sink == nullptr) return;
    gint64 offset = 0;
    GstClockTime internal = 0;
    const GstClockTime now = gst_clock_get_time(SharedPlaybackClock());
    // Nothing has played since the output opened: a clock that ran on
    // meanwhile reads the lead it will have at the start.
    if (mMeasuring && InternalTime(sink, internal) && internal > mInternalAtOpen &&
        internal - mInternalAtOpen >= (now - mOpenedAt) / 2) {
        const GstClockTime lead = internal + (base > now ? base - now : 0);
        if (lead < kLongestLead) offset = -static_cast<gint64>(lead);
    }
    mMeasuring = false;
    g_object_set(sink, "ts-offset", offset, nullptr);
    gst_object_unref(sink);
}

}  // namespace korvo::playback
