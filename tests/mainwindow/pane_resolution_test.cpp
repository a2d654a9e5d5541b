// Pictures at the size they are shown: a 640x480 recording in the window's
// 2x2 view. A quad pane gets its picture from the renderer at the pane's
// own size; the large pane, a magnified picture and a pane that was larger
// before get every decoded pixel. Whatever the user switches, playing or
// paused, the pane then shows the whole right frame at the size it needs,
// compared with ffmpeg's decode of the channel file.
#include <gst/gst.h>

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "player/playback/graph/cdx_graph.h"
#include "player/recording/loaded_recording.h"
#include "reference_frames.h"
#include "window_harness.h"

namespace {

constexpr double kFramesPerSecond = 25.0;
// Our scaling and colour conversion differ a little from ffmpeg's; a wrong
// frame or a broken one is far beyond this.
constexpr double kSamePicture = 8.0;
constexpr int kPlay = 1016;
constexpr int kPause = 1017;
constexpr int kFirstPane = 1004;
constexpr int kLargePane = 1008;
const QSize kDecoded(640, 480);

// The size the renderer of `graph` gets its pictures at.
QSize RendererSize(ChannelGraph* graph) {
    auto* real = dynamic_cast<CDXGraph*>(graph);
    if (real == nullptr || real->mpVideoRender == nullptr) return {};
    GstPad* in = gst_element_get_static_pad(real->mpVideoRender, "sink");
    GstCaps* caps = gst_pad_get_current_caps(in);
    QSize size;
    if (caps != nullptr) {
        int width = 0;
        int height = 0;
        const GstStructure* s = gst_caps_get_structure(caps, 0);
        if (gst_structure_get_int(s, "width", &width) && gst_structure_get_int(s, "height", &height))
            size = QSize(width, height);
        gst_caps_unref(caps);
    }
    gst_object_unref(in);
    return size;
}

// The wheel over the middle of `window`.
void WheelAtMiddle(QWidget* window, int notches) {
    Wheel(window, QPointF(window->width() / 2.0, window->height() / 2.0), notches);
}

}  // namespace

class PaneResolutionTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
        m_window->Load({RecordingFile("vga.kvx")});
        QCOMPARE(m_window->SplitFolders().size(), 1);
        m_folder = m_window->TempRoot() + "/" + m_window->SplitFolders()[0];
        QTRY_VERIFY_WITH_TIMEOUT(VideoWindowIn(m_window->Item(kFirstPane + 3)), 5000);
        m_window->Click(kPlay);
        QTest::qWait(400);
        m_window->Click(kPause);
    }

    void cleanup() {
        if (m_window) m_window->Menu(32776);  // Close All File
        m_window.reset();
    }

    // Each quad pane's renderer gets pictures of exactly the pane's size,
    // and they are the channel's frames.
    void quadPanesGetPicturesAtTheirSize() {
        for (int channel = 0; channel < 4; ++channel) {
            QWidget* window = VideoWindowIn(m_window->Item(kFirstPane + channel));
            QVERIFY(window);
            QVERIFY(window->width() * 4 <= kDecoded.width() * 3);
            QTRY_COMPARE_WITH_TIMEOUT(RendererSize(Graph(channel)), window->size(), 5000);
            ExpectFrame(window, channel);
        }
    }

    void switchesShowWholePicturesAtTheNeededSize_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("playing");
        QTest::newRow("large pane, paused") << "large" << false;
        QTest::newRow("large pane, playing") << "large" << true;
        QTest::newRow("large pane and back, paused") << "large and back" << false;
        QTest::newRow("magnified, paused") << "magnify" << false;
        QTest::newRow("magnified and back, playing") << "magnify and back" << true;
        QTest::newRow("quarter turn, paused") << "turn" << false;
    }

    void switchesShowWholePicturesAtTheNeededSize() {
        QFETCH(QString, action);
        QFETCH(bool, playing);
        constexpr int channel = 1;
        if (playing) m_window->Click(kPlay);
        QWidget* quad = VideoWindowIn(m_window->Item(kFirstPane + channel));
        QVERIFY(quad);
        QSize wanted = kDecoded;
        if (action.startsWith("large")) {
            QTest::mouseDClick(m_window->Item(kFirstPane + channel), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(VideoWindowIn(m_window->Item(kLargePane)), 5000);
            if (action.endsWith("back")) {
                QTest::qWait(300);
                QTest::mouseDClick(m_window->Item(kLargePane), Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(m_window->Item(kLargePane)->isHidden(), 5000);
                wanted = quad->size();
            }
        } else if (action.startsWith("magnify")) {
            WheelAtMiddle(quad, 2);
            if (action.endsWith("back")) {
                QTest::qWait(300);
                WheelAtMiddle(quad, -2);
                wanted = quad->size();
            }
        } else if (action == "turn") {
            const QSize before = quad->size();
            QTest::keyClick(&m_window->dlg(), Qt::Key_R);
            QTRY_VERIFY_WITH_TIMEOUT(quad->isVisible() && quad->size() != before, 5000);
            wanted = quad->size();
        }
        QTest::qWait(300);
        if (playing) m_window->Click(kPause);
        QTRY_COMPARE_WITH_TIMEOUT(RendererSize(Graph(channel)), wanted, 5000);
        // A magnified picture is cut from the frame; the others are whole.
        if (action == "magnify") return;
        QWidget* shown = m_window->Item(kLargePane)->isHidden()
                             ? quad
                             : VideoWindowIn(m_window->Item(kLargePane));
        QVERIFY(shown);
        ExpectFrame(shown, channel, action == "turn" ? "transpose=clock," : "");
    }

  private:
    ChannelGraph* Graph(int channel) const {
        return m_window->dlg().Session().Current()->graphs[static_cast<std::size_t>(channel)].get();
    }
    // The window shows the channel's frame at its graph's position, or one
    // beside it, whole: close to ffmpeg's decode at the window's size.
    void ExpectFrame(QWidget* window, int channel, const QString& filters = {}) {
        double seconds = -1;
        QVERIFY(Graph(channel)->GetPositionSeconds(seconds));
        const int frame = static_cast<int>(std::floor(seconds * kFramesPerSecond + 1e-3));
        const QString path = m_folder + QString("/Video%1.kvx").arg(channel + 1);
        double best = 255.0;
        const auto look = [&] {
            const QImage picture = window->grab().toImage();
            for (int near = std::max(frame - 1, 0); near <= frame + 1; ++near)
                best = std::min(best, MeanDifference(picture, ReferenceFrame(path, near,
                                                                             window->size(), filters)));
            return best < kSamePicture;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(look(), qPrintable(QString("channel %1 at frame %2: %3 off")
                                                         .arg(channel + 1)
                                                         .arg(frame)
                                                         .arg(best)),
                                  5000);
    }

    std::unique_ptr<WindowHarness> m_window;
    QString m_folder;
};

QTEST_MAIN(PaneResolutionTest)
#include "pane_resolution_test.moc"
