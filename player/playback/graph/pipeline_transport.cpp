#include "player/playback/graph/pipeline_transport.h"

namespace korvo::playback {

GstClock* SharedPlaybackClock() {
    static GstClock* clock = gst_system_clock_obtain();
    return clock;
}

PipelineTransport::PipelineTransport(GstElement* pipeline, StartGroup* group)
    : mPipeline(pipeline), mGroup(group) {
    gst_pipeline_use_clock(GST_PIPELINE(mPipeline), SharedPlaybackClock());
    // The base time is ours to set (StartAt); the pipeline must not pick its
    // own when it starts playing.
    gst_element_set_start_time(mPipeline, GST_CLOCK_TIME_NONE);
}

PipelineTransport::~PipelineTransport() {
    if (mGroup) mGroup->Withdraw(this);
}

void PipelineTransport::SetStartGroup(StartGroup* group) {
    if (mGroup) mGroup->Withdraw(this);
    mGroup = group;
    // A start that was asked for is asked of the new group.
    if (mWantsPlay && !mPlaying && mGroup) mGroup->Request(this);
}

bool PipelineTransport::Play() {
    if (mWantsPlay) return true;
    if (!mGroup) {
        g_warning("%s cannot start: its graph has no start group (set one before CreateGraph)",
                  GST_OBJECT_NAME(mPipeline));
        return false;
    }
    // Prerolls a pipeline that is not yet paused, and replaces the outcome
    // of an earlier refused change, so that this start is seen on its way.
    if (gst_element_set_state(mPipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        return false;
    }
    mWantsPlay = true;
    mGroup->Request(this);
    return true;
}

gint64 PipelineTransport::RunningNow() const {
    if (!mPlaying) return mRunningAtHold;
    const GstClockTime now = gst_clock_get_time(SharedPlaybackClock());
    const GstClockTime base = gst_element_get_base_time(mPipeline);
    const gint64 running = GST_CLOCK_DIFF(base, now);
    return running >= 0 || mInLeadIn ? running : 0;
}

bool PipelineTransport::Hold() {
    mWantsPlay = false;
    if (mGroup) mGroup->Withdraw(this);
    const gint64 running = RunningNow();
    // Refused, the pipeline plays on and keeps its own position.
    if (gst_element_set_state(mPipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        return false;
    }
    mRunningAtHold = running;
    mInLeadIn = running < 0;
    mPlaying = false;
    return true;
}

void PipelineTransport::Halt() {
    mWantsPlay = false;
    mPlaying = false;
    mRunningAtHold = 0;
    mInLeadIn = false;
    mSegmentStart = 0;
    if (mGroup) mGroup->Withdraw(this);
    gst_element_set_state(mPipeline, GST_STATE_NULL);
}

bool PipelineTransport::Seek(gint64 position) {
    const bool resume = mWantsPlay;
    if (mPlaying) Hold();
    const gint64 start = position < 0 ? 0 : position;
    const bool done =
        gst_element_seek(mPipeline, mRate, GST_FORMAT_TIME,
                         static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                         GST_SEEK_TYPE_SET, start, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    if (done) {
        // The lead-in passes in running time, `mRate` times as fast.
        mRunningAtHold = position < 0 ? static_cast<gint64>(static_cast<double>(position) / mRate) : 0;
        mInLeadIn = position < 0;
        mSegmentStart = start;
    }
    if (resume) {
        mWantsPlay = false;
        Play();
    }
    return done;
}

bool PipelineTransport::SetRate(double rate) {
    if (!(rate > 0.0)) return false;
    mRate = rate;
    return true;
}

bool PipelineTransport::Position(gint64& position) {
    // In a lead-in the stream has not begun: the time still to wait.
    const gint64 running = RunningNow();
    if (running < 0) {
        position = static_cast<gint64>(static_cast<double>(running) * mRate);
        return true;
    }
    // Playing, the pipeline answers from the clock. Paused, once the pause
    // or the seek has prerolled, it answers with the frame it holds: where
    // the stream stopped, which lags the clock at the pause when decoding
    // fell behind.
    if ((mPlaying || HeldStill()) &&
        gst_element_query_position(mPipeline, GST_FORMAT_TIME, &position)) {
        return true;
    }
    // Until then the sinks answer for the frame before the change, and just
    // before a shared start they may not answer at all: the position is
    // where the seek or the pause left the stream, moved on by the clock
    // while playing.
    position = mSegmentStart + static_cast<gint64>(static_cast<double>(running) * mRate);
    gint64 duration = 0;
    if (Duration(duration) && position > duration) position = duration;
    return true;
}

bool PipelineTransport::Duration(gint64& duration) {
    return gst_element_query_duration(mPipeline, GST_FORMAT_TIME, &duration) && duration >= 0;
}

GstStateChangeReturn PipelineTransport::AwaitPreroll(GstClockTime timeout) {
    return mPrerollWait.Await(mPipeline, timeout);
}

bool PipelineTransport::HeldStill() const {
    GstState state = GST_STATE_VOID_PENDING;
    return gst_element_get_state(mPipeline, &state, nullptr, 0) == GST_STATE_CHANGE_SUCCESS &&
           state == GST_STATE_PAUSED;
}

bool PipelineTransport::ReadyToStart() const {
    return !mReopening &&
           gst_element_get_state(mPipeline, nullptr, nullptr, 0) != GST_STATE_CHANGE_ASYNC;
}

void PipelineTransport::ReopenOutput() {
    mReopen = false;
    // Down to READY the sinks release their outputs; back to PAUSED they
    // open them anew and preroll from the stream's start.
    gst_element_set_state(mPipeline, GST_STATE_READY);
    mReopening = gst_element_set_state(mPipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE;
}

void PipelineTransport::ReturnAfterReopen() {
    mReopening = false;
    mLead.Opened(mPipeline);
    // Prerolled from the start, a stream that stood there is back already.
    if (mSegmentStart == 0 && mRate == 1.0) return;
    gst_element_seek(mPipeline, mRate, GST_FORMAT_TIME,
                     static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                     GST_SEEK_TYPE_SET, mSegmentStart, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
}

PipelineTransport::Course PipelineTransport::Heading() const {
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn result = gst_element_get_state(mPipeline, &current, &pending, 0);
    const GstState state =
        result == GST_STATE_CHANGE_ASYNC && pending != GST_STATE_VOID_PENDING ? pending : current;
    if (state == GST_STATE_PLAYING) return Course::Playing;
    if (state != GST_STATE_PAUSED) return Course::Idle;
    const bool startPending = mWantsPlay && !mPlaying && result != GST_STATE_CHANGE_FAILURE;
    return startPending ? Course::Playing : Course::Paused;
}

GstClockTime PipelineTransport::OwnLatency() const {
    GstQuery* query = gst_query_new_latency();
    GstClockTime least = 0;
    if (gst_element_query(mPipeline, query)) gst_query_parse_latency(query, nullptr, &least, nullptr);
    gst_query_unref(query);
    return GST_CLOCK_TIME_IS_VALID(least) ? least : 0;
}

void PipelineTransport::StartAt(GstClockTime base, GstClockTime latency) {
    gst_pipeline_set_latency(GST_PIPELINE(mPipeline), latency);
    mLead.Apply(mPipeline, base + latency);
    // A lead-in moves the base time past the start.
    gst_element_set_base_time(mPipeline, static_cast<GstClockTime>(
                                             static_cast<gint64>(base) - mRunningAtHold));
    mPlaying = gst_element_set_state(mPipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    // A refused start is over: the next Play asks again.
    if (!mPlaying) mWantsPlay = false;
}

void PipelineTransport::OnBusMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            // The pipeline fails the state change it was making.
            break;
        case GST_MESSAGE_ASYNC_DONE:
        case GST_MESSAGE_STATE_CHANGED:
            // Every element says when its state changed; only the pipeline's
            // own change is waited for.
            if (GST_MESSAGE_SRC(message) != GST_OBJECT(mPipeline)) return;
            break;
        default:
            return;
    }
    // Qt's own call event carries the request: nothing made on this thread
    // is handed to the UI thread through Qt's event queue, whose lock the
    // ThreadSanitizer run cannot see.
    QMetaObject::invokeMethod(this, "OnStateMessage", Qt::QueuedConnection);
}

void PipelineTransport::OnStateMessage() {
    // The reopened output has prerolled from the start: the seek back
    // prerolls again, and the start waits for that.
    if (mReopening &&
        gst_element_get_state(mPipeline, nullptr, nullptr, 0) != GST_STATE_CHANGE_ASYNC) {
        ReturnAfterReopen();
    }
    mPrerollWait.Wake();
    if (mWantsPlay && !mPlaying && mGroup) mGroup->Check();
}

}  // namespace korvo::playback
