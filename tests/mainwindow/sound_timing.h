// When the sound a test hears and the pictures it sees were made: the
// sound recorded from a sound server's output and the pictures read from a
// pane, both stamped with the time of the clock every graph plays on, and
// each placed in its recording by comparing it with ffmpeg's decode.
#pragma once

#include <gst/gst.h>

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <mutex>
#include <string>
#include <vector>

class QWidget;

namespace korvo::test {

// Samples per second of every sound the measures compare.
inline constexpr int kMeasureRate = 8000;

// One stretch of recorded sound; `time` is the clock's time of its first
// sample.
struct SoundStretch {
    GstClockTime time = 0;
    std::vector<float> samples;
    // Recorded stretches: the system clock's time less the source's.
    GstClockTimeDiff toSystem = 0;
};

// Records what a sound server's output plays, from its monitor, as mono
// kMeasureRate samples stamped on the system clock.
class MonitorRecorder {
  public:
    explicit MonitorRecorder(const std::string& sink);
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder&) = delete;
    MonitorRecorder& operator=(const MonitorRecorder&) = delete;
    bool Started() const { return m_pipeline != nullptr; }
    // The sound recorded between the clock times `from` and `to`, as one
    // run of samples from the first stretch that begins at or after `from`.
    SoundStretch Between(GstClockTime from, GstClockTime to);

  private:
    static GstFlowReturn OnSample(GstElement* sink, gpointer self);
    void Release();

    GstElement* m_pipeline = nullptr;
    GstElement* m_awake = nullptr;
    std::mutex m_lock;
    std::vector<SoundStretch> m_stretches;
};

// Reads a pane's picture every few milliseconds while the event loop runs.
class PaneWatcher : public QObject {
  public:
    struct Seen {
        GstClockTime time = 0;
        QImage picture;  // 64x48 RGB888
    };
    explicit PaneWatcher(QWidget* pane);
    std::vector<Seen> Between(GstClockTime from, GstClockTime to) const;

  private:
    void Look();

    QPointer<QWidget> m_pane;
    QTimer m_timer;
    std::vector<Seen> m_seen;
};

// Every picture of a channel file as ffmpeg decodes it, at 64x48.
QList<QImage> DecodedPictures(const QString& path);
// The sound of a file as ffmpeg decodes it: mono, kMeasureRate.
std::vector<float> DecodedSound(const QString& path);

// The clock time at which the pictures' time 0 would have been shown,
// from the pictures seen: each seen picture is matched with the decode
// (frames `period` apart), and the middle of their showing times taken.
// False when too few pictures could be matched.
bool PictureEpoch(const std::vector<PaneWatcher::Seen>& seen, const QList<QImage>& frames,
                  double period, GstClockTime& epoch);
// The clock time at which the sound's time 0 would have been heard, from
// the recorded stretch: where it fits best in the decode, within 0.4 s of
// `near` (the sound repeats itself over longer spans). False when it fits
// nowhere there well (correlation below 0.8).
bool SoundEpoch(const SoundStretch& heard, const std::vector<float>& decoded, GstClockTime near,
                GstClockTime& epoch);

// The clock every graph plays on, now.
GstClockTime ClockNow();

}  // namespace korvo::test
