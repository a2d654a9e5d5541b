/*
 * Measures at which clock time a recording's time 0 was heard and seen. Sound arrives from a
 * GStreamer pipeline through OnSample and pictures from a timer through Look; both are kept with
 * clock times, and the two Between methods cut out a span. DecodedPictures and DecodedSound run
 * ffmpeg to get the reference in the same small size or sample rate. PictureEpoch and SoundEpoch
 * then match what was caught against that reference, and their two results can be compared because
 * both count on the system clock.
 */
#include "sound_timing.h"

#include <gst/app/gstappsink.h>

#include <QProcess>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "reference_frames.h"

namespace korvo::test {
namespace {

constexpr int kSmallWidth = 64;
constexpr int kSmallHeight = 48;
// Our scaling differs a little from ffmpeg's: the closest frame is taken if
// it is this close.
constexpr double kSamePicture = 16.0;
constexpr double kFits = 0.8;

// The reference is taken on the first call and kept for the whole process, so callers must not
// unref it.
GstClock* SystemClock() {
    static GstClock* clock = gst_system_clock_obtain();
    return clock;
}

// Nearest-pixel sampling and three bytes per pixel mirror the scale flags and rgb24 output asked
// of ffmpeg in DecodedPictures; change them together, or MeanDifference grows for equal pictures.
QImage Small(const QImage& picture) {
    return picture.scaled(kSmallWidth, kSmallHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

// Gives an empty array when ffmpeg cannot start, fails or needs more than 60 s, which the callers
// turn into an empty list.
QByteArray Decoded(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-nostdin"} + arguments);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
    return ffmpeg.readAllStandardOutput();
}

}  // namespace

GstClockTime ClockNow() {
    return gst_clock_get_time(SystemClock());
}

MonitorRecorder::MonitorRecorder(const std::string& sink) {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    // Silence played into the output keeps it running, so that its monitor
    // never pauses and the recorder's times run on evenly.
    const std::string keepAwake =
        "audiotestsrc wave=silence is-live=true ! pulsesink device=" + sink;
    const std::string record =
        "pulsesrc device=" + sink + ".monitor buffer-time=2000000 latency-time=20000 "
        "provide-clock=false slave-method=re-timestamp ! "
        "audioconvert ! audioresample ! audio/x-raw,format=F32LE,channels=1,rate=" +
        std::to_string(kMeasureRate) + " ! appsink name=out emit-signals=true sync=false";
    m_awake = gst_parse_launch(keepAwake.c_str(), nullptr);
    m_pipeline = gst_parse_launch(record.c_str(), nullptr);
    if (m_awake == nullptr || m_pipeline == nullptr ||
        gst_element_set_state(m_awake, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        Release();
        return;
    }
    // Fixes the clock before the pipeline goes to PLAYING, where it would otherwise choose one
    // itself.
    gst_pipeline_use_clock(GST_PIPELINE(m_pipeline), SystemClock());
    GstElement* out = gst_bin_get_by_name(GST_BIN(m_pipeline), "out");
    // Connected before PLAYING so that no early sample is missed. The raw `this` is why the
    // pipeline must be stopped before the recorder goes away.
    g_signal_connect(out, "new-sample", G_CALLBACK(&MonitorRecorder::OnSample), this);
    gst_object_unref(out);
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) Release();
}

MonitorRecorder::~MonitorRecorder() {
    Release();
}

// Going to NULL stops the streaming thread, so OnSample cannot run on a recorder being destroyed.
// Cleared pointers make a second call harmless and make Started() false after a failed start.
void MonitorRecorder::Release() {
    for (GstElement** pipeline : {&m_pipeline, &m_awake}) {
        if (*pipeline == nullptr) continue;
        gst_element_set_state(*pipeline, GST_STATE_NULL);
        gst_object_unref(*pipeline);
        *pipeline = nullptr;
    }
}

// Called on the pipeline's streaming thread. A sample that cannot be used is dropped and OK still
// returned, so that recording goes on.
GstFlowReturn MonitorRecorder::OnSample(GstElement* sink, gpointer self) {
    auto* recorder = static_cast<MonitorRecorder*>(self);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (sample == nullptr) return GST_FLOW_OK;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer != nullptr && GST_BUFFER_PTS_IS_VALID(buffer) &&
        gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        SoundStretch stretch;
        // The pipeline runs on the source's clock, whose times count the
        // samples the server delivered; how far its time lies behind the
        // system clock's is read as each stretch comes. A busy server
        // answers late, so that the reading can only come out too large:
        // the smallest one is right (see Between).
        stretch.time = gst_element_get_base_time(recorder->m_pipeline) + GST_BUFFER_PTS(buffer);
        GstClock* clock = gst_element_get_clock(recorder->m_pipeline);
        if (clock != nullptr) {
            stretch.toSystem = GST_CLOCK_DIFF(gst_clock_get_time(clock), ClockNow());
            gst_object_unref(clock);
        }
        const auto* first = reinterpret_cast<const float*>(map.data);
        // Copied, since the mapped memory is only valid until the unmap. The caps fix mono 32-bit
        // floats: 640 bytes are 160 samples, or 20 ms.
        stretch.samples.assign(first, first + map.size / sizeof(float));
        gst_buffer_unmap(buffer, &map);
        std::lock_guard<std::mutex> hold(recorder->m_lock);
        recorder->m_stretches.push_back(std::move(stretch));
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Takes whole stretches by their start: one that began just before `from` is left out entirely,
// and the last may reach past `to`. The run's time is already on the system clock; with nothing in
// the span it comes back empty with time 0.
SoundStretch MonitorRecorder::Between(GstClockTime from, GstClockTime to) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_stretches.empty()) return {};
    GstClockTimeDiff toSystem = m_stretches.front().toSystem;
    for (const SoundStretch& stretch : m_stretches) toSystem = std::min(toSystem, stretch.toSystem);
    SoundStretch run;
    for (const SoundStretch& stretch : m_stretches) {
        const GstClockTime time = stretch.time + toSystem;
        if (time < from) continue;
        // Stopping here relies on the stretches being stored in time order.
        if (time >= to) break;
        if (run.samples.empty()) run.time = time;
        run.samples.insert(run.samples.end(), stretch.samples.begin(), stretch.samples.end());
    }
    return run;
}

PaneWatcher::PaneWatcher(QWidget* pane) : m_pane(pane) {
    connect(&m_timer, &QTimer::timeout, this, &PaneWatcher::Look);
    m_timer.start(7);
}

void PaneWatcher::Look() {
    QWidget* picture = m_pane ? VideoWindowIn(m_pane) : nullptr;
    if (picture == nullptr) return;
    // Read before the grab, so that the time spent grabbing does not make the picture look later
    // than it was.
    const GstClockTime time = ClockNow();
    m_seen.push_back({time, Small(picture->grab().toImage())});
}

std::vector<PaneWatcher::Seen> PaneWatcher::Between(GstClockTime from, GstClockTime to) const {
    std::vector<Seen> seen;
    for (const Seen& s : m_seen)
        if (s.time >= from && s.time < to) seen.push_back(s);
    return seen;
}

QList<QImage> DecodedPictures(const QString& path) {
    const QByteArray all = Decoded({"-i", path, "-map", "0:v", "-fps_mode", "passthrough", "-vf",
                                    "scale=64:48:flags=neighbor", "-f", "rawvideo", "-pix_fmt",
                                    "rgb24", "-"});
    QList<QImage> frames;
    constexpr qsizetype kBytes = kSmallWidth * kSmallHeight * 3;
    // One picture is 64 * 48 * 3 = 9216 bytes; an incomplete one at the end is ignored. The copy
    // is needed because the QImage only wraps the buffer, which dies on return.
    for (qsizetype at = 0; at + kBytes <= all.size(); at += kBytes) {
        frames << QImage(reinterpret_cast<const uchar*>(all.constData() + at), kSmallWidth,
                         kSmallHeight, kSmallWidth * 3, QImage::Format_RGB888)
                      .copy();
    }
    return frames;
}

std::vector<float> DecodedSound(const QString& path) {
    const QByteArray all = Decoded({"-i", path, "-map", "0:a", "-ac", "1", "-ar",
                                    QString::number(kMeasureRate), "-f", "f32le", "-"});
    std::vector<float> samples(static_cast<size_t>(all.size()) / sizeof(float));
    std::copy_n(all.constData(), samples.size() * sizeof(float),
                reinterpret_cast<char*>(samples.data()));
    return samples;
}

bool PictureEpoch(const std::vector<PaneWatcher::Seen>& seen, const QList<QImage>& frames,
                  double period, GstClockTime& epoch) {
    std::vector<gint64> offsets;
    for (const PaneWatcher::Seen& s : seen) {
        int best = -1;
        double closest = kSamePicture;
        // The strict comparison keeps the earliest of equally close frames.
        for (int f = 0; f < frames.size(); ++f) {
            const double d = MeanDifference(s.picture, frames[f]);
            if (d < closest) {
                closest = d;
                best = f;
            }
        }
        if (best < 0) continue;
        // Each match gives its own estimate of time 0: frame 50 at a period of 0.04 s, seen at
        // 12.03 s, gives 10.03 s. Signed, as the difference may fall below zero.
        offsets.push_back(static_cast<gint64>(s.time) -
                          static_cast<gint64>(best * period * GST_SECOND));
    }
    if (offsets.size() < 10) return false;
    // The median keeps a few wrong matches from moving the result. With estimates spread over
    // 10.00 to 10.04 s it is about 10.02 s, and taking off half a period gives 10.00 s.
    std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
    // A picture is shown from its time until the next one's: the middle of
    // those times lies half a period after the picture's time.
    epoch = static_cast<GstClockTime>(offsets[offsets.size() / 2] -
                                      static_cast<gint64>(period * GST_SECOND / 2));
    return true;
}

bool SoundEpoch(const SoundStretch& heard, const std::vector<float>& decoded, GstClockTime near,
                GstClockTime& epoch) {
    const std::vector<float>& h = heard.samples;
    // `near` is the expected time 0; a stretch from before it is refused, as the unsigned
    // subtraction below would wrap. `epoch` is left untouched whenever false is returned.
    if (h.empty() || decoded.size() < h.size() || heard.time < near) return false;
    // The sound repeats itself over seconds: only lags near the expected
    // one are looked at.
    const gint64 expected = static_cast<gint64>((heard.time - near) * kMeasureRate / GST_SECOND);
    // 3200 samples, or 0.4 s, to either side: a stretch heard 2.5 s after `near` is tried at lags
    // 16800 to 23200.
    const gint64 reach = kMeasureRate * 4 / 10;
    const gint64 lowest = std::max<gint64>(0, expected - reach);
    // Capped so that the whole stretch still lies inside the decode. If no lag remains, `best`
    // stays at -1 and the fit is refused.
    const gint64 highest = std::min<gint64>(static_cast<gint64>(decoded.size() - h.size()),
                                            expected + reach);
    double heardEnergy = 0.0;
    for (float v : h) heardEnergy += double(v) * v;
    // Silence would fit everywhere equally, and its zero energy would spoil the division.
    if (heardEnergy <= 0.0) return false;
    double best = -1.0;
    gint64 bestLag = 0;
    for (gint64 lag = lowest; lag <= highest; ++lag) {
        const float* d = decoded.data() + lag;
        float dot = 0.0f;
        float energy = 0.0f;
        for (size_t i = 0; i < h.size(); ++i) {
            dot += h[i] * d[i];
            energy += d[i] * d[i];
        }
        // Dividing by both energies makes the score independent of volume: the same sound at half
        // the loudness still scores 1. The tiny floor avoids dividing by zero where the decode is
        // silent.
        const double c = dot / std::sqrt(heardEnergy * std::max(double(energy), 1e-12));
        if (c > best) {
            best = c;
            bestLag = lag;
        }
    }
    if (best < kFits) return false;
    // Goes back from the stretch's start by the lag, in steps of 125 µs: lag 20040 is 2.505 s.
    epoch = heard.time - static_cast<GstClockTime>(bestLag) * GST_SECOND / kMeasureRate;
    return true;
}

}  // namespace korvo::test
