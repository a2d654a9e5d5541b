// What an output of the test's sound server plays, heard from its monitor:
// a capture pipeline (pulsesrc on "<sink>.monitor", mono 32-bit float at
// 44.1 kHz into an appsink) whose samples are summed on GStreamer's thread.
// A test marks a moment and asks for the loudness (RMS) of what came since,
// or of a set number of samples from there.
#pragma once

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

class MonitorLoudness {
  public:
    explicit MonitorLoudness(const std::string& sink) {
        if (!gst_is_initialized()) gst_init(nullptr, nullptr);
        const std::string description = "pulsesrc device=" + sink +
                                        ".monitor ! audioconvert ! "
                                        "audio/x-raw,format=F32LE,channels=1,rate=44100 ! "
                                        "appsink name=out";
        m_pipeline = gst_parse_launch(description.c_str(), nullptr);
        if (m_pipeline == nullptr) return;
        GstElement* out = gst_bin_get_by_name(GST_BIN(m_pipeline), "out");
        GstAppSinkCallbacks callbacks = {};
        callbacks.new_sample = &MonitorLoudness::OnSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(out), &callbacks, this, nullptr);
        gst_object_unref(out);
        m_running =
            gst_element_set_state(m_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    ~MonitorLoudness() {
        if (m_pipeline == nullptr) return;
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    MonitorLoudness(const MonitorLoudness&) = delete;
    MonitorLoudness& operator=(const MonitorLoudness&) = delete;

    bool running() const { return m_running; }

    static constexpr int kRate = 44100;

    // Forgets what was heard so far; from here on at most `limit` samples
    // count (negative: all).
    void Mark(long long limit = -1) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_squares = 0.0;
        m_count = 0;
        m_limit = limit;
    }
    // RMS of the samples since the last mark; -1 before any came.
    double Rms() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_count == 0 ? -1.0 : std::sqrt(m_squares / static_cast<double>(m_count));
    }
    long long Samples() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_count;
    }

  private:
    static GstFlowReturn OnSample(GstAppSink* sink, gpointer data) {
        auto* self = static_cast<MonitorLoudness*>(data);
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (sample == nullptr) return GST_FLOW_ERROR;
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const auto* samples = reinterpret_cast<const float*>(map.data);
            std::size_t count = map.size / sizeof(float);
            std::lock_guard<std::mutex> hold(self->m_lock);
            if (self->m_limit >= 0)
                count = std::min<std::size_t>(count, std::size_t(self->m_limit - self->m_count));
            for (std::size_t i = 0; i < count; ++i)
                self->m_squares += double(samples[i]) * samples[i];
            self->m_count += static_cast<long long>(count);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    GstElement* m_pipeline = nullptr;
    bool m_running = false;
    mutable std::mutex m_lock;
    double m_squares = 0.0;
    long long m_count = 0;
    long long m_limit = -1;
};

// What `sink` plays over half a second, once the sound has had time to
// reach it; -1 when its monitor cannot be recorded. Runs the event loop.
inline double LoudnessOf(const std::string& sink) {
    MonitorLoudness heard(sink);
    if (!heard.running()) return -1.0;
    QTest::qWait(300);
    heard.Mark();
    QTest::qWait(500);
    return heard.Rms();
}

// Whether `sink` is heard louder than `level` within `ms`, half a second
// at a time through one capture of its monitor. A capture that connects to
// the monitor while the player's stream plays holds that stream up for most
// of a second (seen with the null outputs of the test's server): a new
// capture for each look would keep the sound it listens for from playing.
inline bool HeardWithin(const std::string& sink, int ms, double level = 0.01) {
    QElapsedTimer waited;
    waited.start();
    MonitorLoudness heard(sink);
    if (!heard.running()) return false;
    QTest::qWait(300);
    do {
        heard.Mark();
        QTest::qWait(500);
        if (heard.Rms() > level) return true;
    } while (waited.elapsed() < ms);
    return false;
}
