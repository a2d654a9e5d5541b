#include "player/playback/graph/key_picture_gate.h"

namespace korvo::playback {
namespace {

// Recordings keep a key picture every second or two, and the index points
// to within a second of the target: two seconds back usually reaches the key
// picture. A file that needs more teaches the gate to look further.
constexpr GstClockTime kFirstLookBack = 2 * GST_SECOND;
// Marks the seeks the gate repeats, so that one overtaken by a newer seek
// is known and dropped.
constexpr char kRepeatField[] = "korvo-key-picture-repeat";

bool IsKey(GstBuffer* buffer) {
    return !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT);
}

// At or past `target`: the picture on show there.
bool Reaches(GstBuffer* buffer, GstClockTime target) {
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(pts)) return false;
    const GstClockTime duration = GST_BUFFER_DURATION(buffer);
    return pts >= target || (GST_CLOCK_TIME_IS_VALID(duration) && pts + duration > target);
}

void SendSeek(GstElement* pipeline, gpointer seek) {
    gst_element_send_event(pipeline, gst_event_ref(GST_EVENT(seek)));
}

void ReleaseSeek(gpointer seek) {
    gst_event_unref(GST_EVENT(seek));
}

}  // namespace

KeyPictureGate::KeyPictureGate(GstElement* pipeline)
    : mPipeline(pipeline), mLookBack(kFirstLookBack) {}

KeyPictureGate::~KeyPictureGate() {
    if (mPad == nullptr) return;
    gst_pad_remove_probe(mPad, mProbe);
    gst_object_unref(mPad);
}

void KeyPictureGate::Attach(GstPad* decoderInput) {
    if (mPad != nullptr || decoderInput == nullptr) return;
    mPad = GST_PAD(gst_object_ref(decoderInput));
    const auto types = static_cast<GstPadProbeType>(
        GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM |
        GST_PAD_PROBE_TYPE_EVENT_FLUSH | GST_PAD_PROBE_TYPE_EVENT_UPSTREAM);
    mProbe = gst_pad_add_probe(mPad, types, &KeyPictureGate::OnProbe, this, nullptr);
}

GstPadProbeReturn KeyPictureGate::OnProbe(GstPad*, GstPadProbeInfo* info, gpointer self) {
    auto* gate = static_cast<KeyPictureGate*>(self);
    if ((info->type & GST_PAD_PROBE_TYPE_BUFFER) != 0)
        return gate->OnBuffer(GST_PAD_PROBE_INFO_BUFFER(info));
    if ((info->type & GST_PAD_PROBE_TYPE_EVENT_UPSTREAM) != 0) {
        if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_SEEK)
            return GST_PAD_PROBE_OK;
        return gate->OnSeek(info);
    }
    return gate->OnEvent(info);
}

// A flushing seek to a time is sent the look-back earlier; anything else
// passes as it is.
GstPadProbeReturn KeyPictureGate::OnSeek(GstPadProbeInfo* info) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    Seek seek;
    GstFormat format = GST_FORMAT_UNDEFINED;
    GstSeekType startType = GST_SEEK_TYPE_NONE;
    gint64 start = -1;
    gst_event_parse_seek(event, &seek.rate, &format, &seek.flags, &startType, &start,
                         &seek.stopType, &seek.stop);
    const bool repeat = gst_structure_has_field(gst_event_get_structure(event), kRepeatField);
    seek.seqnum = gst_event_get_seqnum(event);
    std::lock_guard<std::mutex> hold(mLock);
    if (repeat && (!mSeek.active || mSeek.seqnum != seek.seqnum)) return GST_PAD_PROBE_DROP;
    if (format != GST_FORMAT_TIME || (seek.flags & GST_SEEK_FLAG_FLUSH) == 0 || seek.rate <= 0.0 ||
        startType != GST_SEEK_TYPE_SET || start < 0) {
        mSeek.active = false;
        return GST_PAD_PROBE_OK;
    }
    seek.active = true;
    seek.sentToLast = repeat && mSeek.sentToLast;
    seek.repeating = repeat && mSeek.repeating;
    seek.target = static_cast<GstClockTime>(start);
    seek.readFrom = seek.target > mLookBack ? seek.target - mLookBack : 0;
    mSeek = seek;
    if (seek.readFrom == seek.target) return GST_PAD_PROBE_OK;
    GstEvent* earlier =
        gst_event_new_seek(seek.rate, GST_FORMAT_TIME, seek.flags, GST_SEEK_TYPE_SET,
                           static_cast<gint64>(seek.readFrom), seek.stopType, seek.stop);
    gst_event_set_seqnum(earlier, seek.seqnum);
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = earlier;
    return GST_PAD_PROBE_OK;
}

GstPadProbeReturn KeyPictureGate::OnEvent(GstPadProbeInfo* info) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    std::lock_guard<std::mutex> hold(mLock);
    switch (GST_EVENT_TYPE(event)) {
        case GST_EVENT_STREAM_START:
        case GST_EVENT_FLUSH_STOP:
            // The decoder forgets its pictures: the next one must be a key.
            mNeedKey = true;
            mSeek.repeating = false;
            if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP &&
                gst_event_get_seqnum(event) == mSeek.seqnum)
                mSeek.flushed = true;
            return GST_PAD_PROBE_OK;
        case GST_EVENT_SEGMENT: {
            const GstSegment* read = nullptr;
            gst_event_parse_segment(event, &read);
            if (!mSeek.active || gst_event_get_seqnum(event) != mSeek.seqnum || read == nullptr ||
                read->format != GST_FORMAT_TIME || read->start >= mSeek.target) {
                return GST_PAD_PROBE_OK;
            }
            // The segment the seek asked for: what comes before the target
            // is decoded but not shown.
            GstSegment asked;
            gst_segment_copy_into(read, &asked);
            const guint64 skipped = mSeek.target - read->start;
            if (GST_CLOCK_TIME_IS_VALID(asked.time)) asked.time += skipped;
            asked.start = mSeek.target;
            asked.position = mSeek.target;
            GstEvent* replaced = gst_event_new_segment(&asked);
            gst_event_set_seqnum(replaced, mSeek.seqnum);
            gst_event_unref(event);
            GST_PAD_PROBE_INFO_DATA(info) = replaced;
            return GST_PAD_PROBE_OK;
        }
        case GST_EVENT_EOS:
            if (!mSeek.active || !mSeek.flushed || mSeek.repeating) return GST_PAD_PROBE_OK;
            // The stream ended before the target: a look-back that found no
            // key picture, or a target past the last picture.
            if (!GST_CLOCK_TIME_IS_VALID(mSeek.lastPassed)) {
                if (mSeek.readFrom == 0) return GST_PAD_PROBE_OK;
                mLookBack *= 2;
                Repeat(mSeek.target);
            } else {
                if (mSeek.sentToLast) return GST_PAD_PROBE_OK;
                mSeek.sentToLast = true;
                Repeat(mSeek.lastPassed);
            }
            return GST_PAD_PROBE_DROP;
        default:
            return GST_PAD_PROBE_OK;
    }
}

GstPadProbeReturn KeyPictureGate::OnBuffer(GstBuffer* buffer) {
    std::lock_guard<std::mutex> hold(mLock);
    if (mSeek.active && mSeek.repeating) return GST_PAD_PROBE_DROP;
    // Before its flush, a picture belongs to the position before the seek.
    const bool forSeek = mSeek.active && mSeek.flushed;
    if (mNeedKey) {
        if (!IsKey(buffer)) return GST_PAD_PROBE_DROP;
        // The key picture the target depends on lies before where the
        // demuxer was sent.
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        if (forSeek && mSeek.readFrom > 0 && GST_CLOCK_TIME_IS_VALID(pts) && pts > mSeek.target) {
            mLookBack *= 2;
            Repeat(mSeek.target);
            return GST_PAD_PROBE_DROP;
        }
        mNeedKey = false;
    }
    if (forSeek) {
        mSeek.lastPassed = GST_BUFFER_PTS(buffer);
        // Decoded from its key picture: the seek has done its work.
        if (Reaches(buffer, mSeek.target)) mSeek.active = false;
    }
    return GST_PAD_PROBE_OK;
}

void KeyPictureGate::Repeat(GstClockTime start) {
    mSeek.repeating = true;
    // A seek sent again under the number of one already done comes to
    // nothing (no flush follows it); the repeat gets a number of its own.
    mSeek.seqnum = gst_util_seqnum_next();
    GstEvent* seek = gst_event_new_seek(mSeek.rate, GST_FORMAT_TIME, mSeek.flags, GST_SEEK_TYPE_SET,
                                        static_cast<gint64>(start), mSeek.stopType, mSeek.stop);
    gst_event_set_seqnum(seek, mSeek.seqnum);
    gst_structure_set(gst_event_writable_structure(seek), kRepeatField, G_TYPE_BOOLEAN, TRUE,
                      nullptr);
    gst_element_call_async(mPipeline, SendSeek, seek, ReleaseSeek);
}

}  // namespace korvo::playback
