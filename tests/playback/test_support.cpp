/*
 * Gives the playback tests outside references and a way to wait. ffprobe and ffmpeg run as child
 * processes, so both must be on the search path, and Qt's event loop keeps running while a
 * condition is polled. SettlesAt polls a GStreamer pipeline through WaitFor and PipelinePosition,
 * while InRealTime and MeanDifference judge values the caller has already gathered.
 */
#include "tests/playback/test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <cmath>
#include <cstdlib>

#include "player/playback/graph/graph_event.h"
#include "player/playback/graph/rotation_setting.h"

namespace korvo::playback::test {

std::string Media(const std::string& name) {
    return std::string(PLAYBACK_MEDIA_DIR) + "/" + name;
}

double ProbeDuration(const std::string& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                            QString::fromStdString(path)});
    probe.waitForFinished(30000);
    return probe.readAllStandardOutput().trimmed().toDouble();
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the clock, so it gets one more look after the last sleep, and
    // one that already holds returns without running events.
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void Spin(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

double PipelinePosition(GstElement* pipeline) {
    gint64 position = -1;
    if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &position)) return -1;
    return static_cast<double>(position) / GST_SECOND;
}

bool SettlesAt(GstElement* pipeline, double seconds) {
    return WaitFor([&] {
        // The zero timeout makes the state query return at once, so events keep running between
        // polls. A failed position query gives -1, which matches no time from 0 up.
        return gst_element_get_state(pipeline, nullptr, nullptr, 0) == GST_STATE_CHANGE_SUCCESS &&
               std::abs(PipelinePosition(pipeline) - seconds) < 0.001;
    });
}

GstState PipelineHeading(GstElement* pipeline) {
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    const GstStateChangeReturn result = gst_element_get_state(pipeline, &current, &pending, 0);
    // During a change `current` is still the old state; on the way from paused to playing this
    // returns playing.
    return result == GST_STATE_CHANGE_ASYNC ? pending : current;
}

testing::AssertionResult InRealTime(double moved, double wall) {
    // After 2 s of wall clock, 1.5 to 2.02 s of movement passes.
    if (moved > wall + 0.02) {
        return testing::AssertionFailure() << "moved " << moved << " s in " << wall << " s: ahead";
    }
    if (moved < wall - 0.5) {
        return testing::AssertionFailure() << "moved " << moved << " s in " << wall << " s: behind";
    }
    return testing::AssertionSuccess();
}

QImage ReferenceFrame(const std::string& path, int index, const std::string& filters) {
    // A bare comma would end the select filter, hence the escape. Selecting first leaves the
    // further filters only the chosen frame, counted from 0.
    std::string chain = "select=eq(n\\," + std::to_string(index) + ")";
    if (!filters.empty()) chain += "," + filters;
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-i", QString::fromStdString(path), "-vf",
                            QString::fromStdString(chain), "-frames:v", "1", "-f", "image2pipe",
                            "-vcodec", "ppm", "-"});
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) return {};
    QImage image;
    image.loadFromData(ffmpeg.readAllStandardOutput(), "PPM");
    return image.convertToFormat(QImage::Format_RGB888);
}

double MeanDifference(const QImage& a, const QImage& b) {
    // Two null images have equal sizes, so the null test also keeps the division below from being
    // by zero.
    if (a.size() != b.size() || a.isNull()) return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) sum += std::abs(p[i] - q[i]);
    }
    return sum / (3.0 * x.width() * x.height());
}

MessageRecorder::MessageRecorder(platform::MessageAnswer answer) {
    // The handler writes through `this`, so the destructor must put the previous one back; nested
    // recorders have to go in reverse order.
    mPrevious = platform::SetMessageHandler([this, answer](const std::string& text,
                                                           const std::string& caption,
                                                           platform::MessageButtons buttons) {
        mBoxes.push_back({text, caption, buttons});
        return answer;
    });
}

MessageRecorder::~MessageRecorder() {
    platform::SetMessageHandler(mPrevious);
}

bool NotifyCounter::event(QEvent* event) {
    if (event->type() != kGraphNotifyEvent) return QObject::event(event);
    ++count;
    return true;
}

void SetRotationSetting(int mode) {
    WriteRotationSetting(mode);
}

}  // namespace korvo::playback::test
