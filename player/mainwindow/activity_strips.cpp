/*
 * Draws one thin row per channel along the bottom of the slider and turns a click there into a
 * seek. Show takes the figures by pointer without owning them, so they must stay alive until
 * another Show replaces them. Painting goes through a kept picture, redrawn only when its key no
 * longer matches, so ordinary repaints just copy an image. Painting and clicks both convert
 * through a TrackbarScale made from the slider, which keeps a click in line with the colour under
 * it.
 */
#include "player/mainwindow/activity_strips.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <algorithm>
#include <cmath>

#include "player/mainwindow/trackbar_scale.h"

namespace korvo::mainwindow {
namespace {

const QColor kStill(236, 236, 236);
const QColor kBusy(190, 40, 0);
// Seconds in a stretch of activity: where Next and Previous activity go.
const QColor kStretch(30, 110, 220);

// Blends from kStill at 0 to kBusy at 1, each colour part by itself: a share of 0.5 gives (213,
// 138, 118).
QColor Shade(double share) {
    const double s = std::clamp(share, 0.0, 1.0);
    auto mix = [s](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * s)); };
    return QColor(mix(kStill.red(), kBusy.red()), mix(kStill.green(), kBusy.green()),
                  mix(kStill.blue(), kBusy.blue()));
}

// The busiest second among those a column of pixels covers; `from` and `to`
// in recording time.
std::uint64_t Busiest(const korvo::recording::ChannelActivity& channel, double from, double to) {
    // The byte counts start with the channel, not the recording. For a channel starting at 10 s, a
    // column from 12.5 to 14 becomes 2.5 to 4 and covers seconds 2 and 3.
    from -= channel.startSeconds;
    to -= channel.startSeconds;
    if (to <= 0.0) return 0;  // before the camera started
    const auto& bytes = channel.bytesPerSecond;
    const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(from)));
    // The end is exclusive, hence the minus 1. A column narrower than a second, such as 2.2 to
    // 2.4, still gets second 2.
    const auto last = static_cast<std::size_t>(std::max(0.0, std::ceil(to) - 1.0));
    std::uint64_t most = 0;
    for (std::size_t s = first; s <= last && s < bytes.size(); ++s) most = std::max(most, bytes[s]);
    return most;
}

// Whether a column of pixels from `from` to `to` (recording time) touches
// a stretch of activity.
bool TouchesStretch(const korvo::recording::ChannelActivity& channel, double from, double to) {
    // Both ranges exclude their end: a stretch from 5 to 8 is not touched by a column that begins
    // at 8 or one that ends at 5.
    from -= channel.startSeconds;
    to -= channel.startSeconds;
    for (const korvo::recording::ActivityStretch& s : channel.stretches)
        if (from < s.endSecond && to > s.firstSecond) return true;
    return false;
}

}  // namespace

ActivityStrips::ActivityStrips(QSlider* bar) : QWidget(bar), m_bar(bar) {
    // The strips are a child of the slider and in no layout, so they watch its resize events to
    // stay at its bottom edge.
    bar->installEventFilter(this);
    setCursor(Qt::PointingHandCursor);
    setToolTip(
        QStringLiteral("Activity of channels 1 to 4: click to go there. Blue: "
                       "stretches of activity, where Ctrl+Right and Ctrl+Left go"));
    FollowBar();
    hide();
}

void ActivityStrips::Show(const korvo::recording::RecordingActivity* figures,
                          double totalSeconds) {
    const bool any = figures != nullptr && !figures->Empty() && totalSeconds > 0.0;
    // Compares with the values that would be stored, so repeated calls with the same figures, or
    // with none, cause no repaint.
    if ((any ? figures : nullptr) == m_figures && (any ? totalSeconds : 0.0) == m_total) return;
    // Other figures may lie where freed ones were: the kept picture goes.
    if ((any ? figures : nullptr) != m_figures) m_picture = QImage();
    m_figures = any ? figures : nullptr;
    m_total = any ? totalSeconds : 0.0;
    setVisible(any);
    update();
}

void ActivityStrips::FollowBar() {
    // Starting at x 0 with the slider's full width makes the x positions of both widgets equal, so
    // the scale's results need no shift.
    const int h = kStripHeight * kStrips;
    setGeometry(0, m_bar->height() - h, m_bar->width(), h);
}

bool ActivityStrips::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_bar && event->type() == QEvent::Resize) FollowBar();
    return QWidget::eventFilter(watched, event);
}

void ActivityStrips::paintEvent(QPaintEvent*) {
    if (m_figures == nullptr) return;
    const TrackbarScale scale(*m_bar, m_total);
    if (!scale.Valid()) return;
    const PictureKey key = KeyFor(scale);
    if (m_picture.isNull() || !(key == m_pictureKey)) {
        PaintStrips(scale);
        m_pictureKey = key;
    }
    QPainter(this).drawImage(0, 0, m_picture);
}

// Figures moved into the same recording anew (a file opened again) are
// made while the old ones still exist, so the arrays' addresses tell them
// apart.
ActivityStrips::PictureKey ActivityStrips::KeyFor(const TrackbarScale& scale) const {
    PictureKey key;
    key.size = size();
    key.ratio = devicePixelRatioF();
    // The positions of both ends are part of the key because the scale can change while the
    // widget's size does not.
    key.left = scale.XOf(0.0);
    key.right = scale.XOf(m_total);
    key.total = m_total;
    for (int row = 0; row < kStrips; ++row) {
        const auto& bytes = m_figures->channels[row].bytesPerSecond;
        key.bytes[row] = bytes.data();
        key.seconds[row] = bytes.size();
    }
    return key;
}

void ActivityStrips::PaintStrips(const TrackbarScale& scale) {
    const qreal ratio = devicePixelRatioF();
    // The image has device pixels but is drawn on in widget units: at ratio 2, a width of 300
    // takes 600 pixels.
    m_picture = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::transparent);
    QPainter painter(&m_picture);
    // One peak for all rows makes their shades comparable. The minimum of 1 avoids dividing by
    // zero when no channel has any bytes.
    const std::uint64_t peak = std::max<std::uint64_t>(1, m_figures->Peak());
    for (int row = 0; row < kStrips; ++row)
        PaintStrip(painter, scale, m_figures->channels[row], row, peak);
}

void ActivityStrips::PaintStrip(QPainter& painter, const TrackbarScale& scale,
                                const korvo::recording::ChannelActivity& channel, int row,
                                std::uint64_t peak) {
    // The row stays transparent, so the slider shows through.
    if (channel.bytesPerSecond.empty()) return;
    const int top = row * kStripHeight;
    const int from = static_cast<int>(std::floor(scale.XOf(0.0)));
    const int to = static_cast<int>(std::ceil(scale.XOf(m_total)));
    for (int x = from; x <= to; ++x) {
        const double begin = scale.SecondsAt(x);
        const double end = scale.SecondsAt(x + 1);
        // A stretch wins over the shade, so even a short one keeps at least one blue column on a
        // long recording.
        if (TouchesStretch(channel, begin, end)) {
            painter.fillRect(x, top, 1, kStripHeight, kStretch);
            continue;
        }
        const std::uint64_t most = Busiest(channel, begin, end);
        painter.fillRect(x, top, 1, kStripHeight, Shade(static_cast<double>(most) / peak));
    }
}

void ActivityStrips::mousePressEvent(QMouseEvent* event) {
    // The base class ignores the press, which passes it on to the slider. A press handled here is
    // accepted, so the slider does not react to it as well.
    if (m_figures == nullptr || !m_seek) return QWidget::mousePressEvent(event);
    const TrackbarScale scale(*m_bar, m_total);
    m_seek(scale.SecondsAt(event->position().x()));
    event->accept();
}

}  // namespace korvo::mainwindow
