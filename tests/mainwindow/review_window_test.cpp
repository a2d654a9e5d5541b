// Reviewing footage through the real window: the speed keys pace every
// pane's pictures together, `.` and `,` step every shown channel to one
// picture, and the mouse wheel magnifies a pane around the cursor, a zoom
// that pause, seek and rotation keep. Pictures are compared with ffmpeg's
// decode of each channel file.
#include <QLabel>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <memory>

#include "reference_frames.h"
#include "window_harness.h"

namespace {

constexpr double kFramesPerSecond = 25.0;
// Our scaling and colour conversion differ a little from ffmpeg's.
constexpr double kSamePicture = 8.0;
// One wheel notch magnifies by a quarter.
constexpr double kNotch = 1.25;

// The part `share` (fractions) of `frame`, scaled to `size` as the window
// paints it.
QImage Magnified(const QImage& frame, const QRectF& share, const QSize& size) {
    const QRect part(qRound(share.x() * frame.width()), qRound(share.y() * frame.height()),
                     qRound(share.width() * frame.width()),
                     qRound(share.height() * frame.height()));
    return frame.copy(part).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// The view of a picture magnified by `factor` around `at` (fractions of the
// window) from the whole picture.
QRectF ZoomedShare(const QPointF& at, double factor) {
    return QRectF(at.x() * (1.0 - 1.0 / factor), at.y() * (1.0 - 1.0 / factor), 1.0 / factor,
                  1.0 / factor);
}

QImage Small(const QImage& picture) {
    return picture.scaled(64, 48, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .convertToFormat(QImage::Format_RGB888);
}

// A press, one move and a release with the left button.
void Drag(QWidget* window, const QPoint& from, const QPoint& to) {
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), window->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
}

}  // namespace

class ReviewWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
        m_window->Load({RecordingFile("quad.kvx")});
        QCOMPARE(m_window->SplitFolders().size(), 1);
        m_folder = m_window->TempRoot() + "/" + m_window->SplitFolders()[0];
        QVERIFY(m_window->messages.boxes.empty());
        m_window->Click(1020);  // Stop: at the first picture
        for (int channel = 0; channel < 4; ++channel) {
            QVERIFY(Picture(channel));
            m_frames[channel] = AllFrames(Channel(channel), Picture(channel)->size());
            QVERIFY(m_frames[channel].size() > 60);
            for (const QImage& frame : m_frames[channel]) m_small[channel] << Small(frame);
        }
    }

    void cleanup() {
        if (m_window) m_window->Menu(32776);  // Close All File
        m_window.reset();
    }

    // The speed keys change the pace of every pane's pictures together and
    // show the speed beside the time; Backspace returns to normal.
    void speedKeysPaceEveryPane_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("rate");
        QTest::newRow("twice") << QList<int>{Qt::Key_BracketRight} << QString("2\u00d7") << 2.0;
        QTest::newRow("a quarter, not below")
            << QList<int>{Qt::Key_BracketLeft, Qt::Key_BracketLeft, Qt::Key_BracketLeft}
            << QString("1/4\u00d7") << 0.25;
        QTest::newRow("back to normal")
            << QList<int>{Qt::Key_BracketRight, Qt::Key_BracketRight, Qt::Key_Backspace}
            << QString() << 1.0;
    }
    void speedKeysPaceEveryPane() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, shown);
        QFETCH(double, rate);
        for (int key : keys) QTest::keyClick(&m_window->dlg(), static_cast<Qt::Key>(key));
        auto* speed = m_window->dlg().findChild<QLabel*>("speed");
        if (shown.isEmpty()) {
            QVERIFY(speed == nullptr || speed->isHidden());
        } else {
            QVERIFY(speed != nullptr && !speed->isHidden());
            QCOMPARE(speed->text(), shown);
            // Beside the time, on its row.
            QCOMPARE(speed->geometry().top(), m_window->Item(1015)->geometry().top());
            QVERIFY(speed->geometry().left() > m_window->Item(1015)->geometry().right());
        }
        m_window->Click(1016);  // Play
        // The recording lasts 3 s: at twice the speed 1.5 s of wall time.
        QTest::qWait(rate > 1.0 ? 200 : 400);
        const QList<int> first = ShownFrames();
        QElapsedTimer wall;
        wall.start();
        QTest::qWait(rate > 1.0 ? 600 : 1600);
        const QList<int> second = ShownFrames();
        const double seconds = wall.elapsed() / 1000.0;
        for (const QList<int>& frames : {first, second}) {
            const auto [low, high] = std::minmax_element(frames.begin(), frames.end());
            QVERIFY2(*high - *low <= 1, qPrintable(Describe(frames)));
        }
        const double pace = (second[0] - first[0]) / kFramesPerSecond / seconds;
        QVERIFY2(pace > rate * 0.6 && pace < rate * 1.3,
                 qPrintable(QString("pace %1 at %2: %3 then %4")
                                .arg(pace)
                                .arg(rate)
                                .arg(Describe(first), Describe(second))));
    }

    // `.` and `,` take every pane to one picture; the time follows to the
    // millisecond.
    void framesStepTogether() {
        for (int i = 0; i < 3; ++i) QTest::keyClick(&m_window->dlg(), Qt::Key_Period);
        QTRY_COMPARE_WITH_TIMEOUT(ShownFrames(), (QList<int>{3, 3, 3, 3}), 10000);
        QCOMPARE(m_window->Text(1027), QString("0.120"));
        QTest::keyClick(&m_window->dlg(), Qt::Key_Comma);
        QTRY_COMPARE_WITH_TIMEOUT(ShownFrames(), (QList<int>{2, 2, 2, 2}), 10000);
        QCOMPARE(m_window->Text(1027), QString("0.080"));
        // Before the first picture there is nothing to step back to.
        m_window->Click(1020);
        QTRY_COMPARE_WITH_TIMEOUT(ShownFrames(), (QList<int>{0, 0, 0, 0}), 10000);
        QTest::keyClick(&m_window->dlg(), Qt::Key_Comma);
        QTest::qWait(200);
        QCOMPARE(ShownFrames(), (QList<int>{0, 0, 0, 0}));
        QCOMPARE(m_window->Text(1027), QString("0"));
    }

    // The wheel magnifies the picture around the cursor: the picture point
    // under it stays, as ffmpeg's frame cut and scaled the same way shows.
    // A step (a seek), Pause and a quarter turn keep the zoom.
    void wheelZoomsAroundTheCursor() {
        QWidget* picture = Picture(1);
        const QSize size = picture->size();
        const QList<QImage> native = AllFrames(Channel(1));
        QVERIFY(!native.isEmpty());
        const QPointF at(size.width() * 0.2, size.height() * 0.25);
        Wheel(picture, at, 4);
        const QRectF share = ZoomedShare(QPointF(0.2, 0.25), std::pow(kNotch, 4));
        const QImage expected = Magnified(native[0], share, size);
        QTRY_VERIFY_WITH_TIMEOUT(Difference(1, expected) < kSamePicture, 5000);
        // Around the centre instead, the picture would differ clearly.
        const QRectF centred = ZoomedShare(QPointF(0.5, 0.5), std::pow(kNotch, 4));
        QVERIFY(Difference(1, Magnified(native[0], centred, size)) > Difference(1, expected) + 10);
        // The other panes stay whole.
        QVERIFY(Difference(2, m_frames[2][0]) < kSamePicture);

        QTest::keyClick(&m_window->dlg(), Qt::Key_Period);
        QTRY_VERIFY_WITH_TIMEOUT(Difference(1, Magnified(native[1], share, size)) < kSamePicture,
                                 10000);
        m_window->Click(1017);
        QTest::qWait(200);
        QVERIFY(Difference(1, Magnified(native[1], share, size)) < kSamePicture);

        m_window->Click(1043);  // a quarter turn to the right
        const QImage turned = native[1].transformed(QTransform().rotate(90));
        QTRY_VERIFY_WITH_TIMEOUT(
            Picture(1) &&
                Difference(1, Magnified(turned, share, Picture(1)->size())) < kSamePicture,
            10000);
        m_window->Click(1047);  // and back

        // `0` over another pane leaves this one magnified; over this one it
        // brings the whole picture back.
        QCursor::setPos(Picture(2)->mapToGlobal(QPoint(5, 5)));
        QTest::keyClick(&m_window->dlg(), Qt::Key_0);
        QTest::qWait(100);
        QTRY_VERIFY_WITH_TIMEOUT(Difference(1, Magnified(native[1], share, size)) < kSamePicture,
                                 10000);
        QCursor::setPos(Picture(1)->mapToGlobal(QPoint(5, 5)));
        QTest::keyClick(&m_window->dlg(), Qt::Key_0);
        QTRY_VERIFY_WITH_TIMEOUT(Difference(1, m_frames[1][1]) < kSamePicture, 5000);
    }

    // Dragging moves the magnified picture with the mouse; an unmagnified
    // one does not move.
    void dragPansTheMagnifiedPicture() {
        QWidget* picture = Picture(0);
        const QSize size = picture->size();
        const QList<QImage> native = AllFrames(Channel(0));
        Drag(picture, QPoint(50, 50), QPoint(30, 40));
        QVERIFY(Difference(0, m_frames[0][0]) < kSamePicture);

        Wheel(picture, QPointF(size.width() / 2.0, size.height() / 2.0), 3);
        const double factor = std::pow(kNotch, 3);
        QRectF share = ZoomedShare(QPointF(0.5, 0.5), factor);
        QTRY_VERIFY_WITH_TIMEOUT(Difference(0, Magnified(native[0], share, size)) < kSamePicture,
                                 5000);
        const QPoint from(size.width() / 2, size.height() / 2);
        const QPoint to = from + QPoint(size.width() / 8, -size.height() / 10);
        Drag(picture, from, to);
        share.translate(-(to.x() - from.x()) / (size.width() * factor),
                        -(to.y() - from.y()) / (size.height() * factor));
        QTRY_VERIFY_WITH_TIMEOUT(Difference(0, Magnified(native[0], share, size)) < kSamePicture,
                                 5000);
    }

  private:
    QString Channel(int channel) const {
        return m_folder + QString("/Video%1.kvx").arg(channel + 1);
    }
    QWidget* Picture(int channel) const { return VideoWindowIn(m_window->Item(1004 + channel)); }
    double Difference(int channel, const QImage& expected) const {
        QWidget* picture = Picture(channel);
        return picture ? MeanDifference(picture->grab().toImage(), expected) : 255.0;
    }
    // The frame each pane shows: the closest of its channel's frames. The
    // pictures are compared small, which is quick and still tells
    // neighbouring frames apart.
    QList<int> ShownFrames(const QList<int>& channels = {0, 1, 2, 3}) const {
        QList<QImage> shown;
        for (int channel : channels) shown << Small(Picture(channel)->grab().toImage());
        QList<int> frames;
        for (int k = 0; k < channels.size(); ++k) {
            const QList<QImage>& reference = m_small[channels[k]];
            int best = -1;
            double closest = kSamePicture;
            for (int f = 0; f < reference.size(); ++f) {
                const double d = MeanDifference(shown[k], reference[f]);
                if (d < closest) {
                    closest = d;
                    best = f;
                }
            }
            frames << best;
        }
        return frames;
    }
    static QString Describe(const QList<int>& frames) {
        QStringList parts;
        for (int f : frames) parts << QString::number(f);
        return parts.join(',');
    }

    std::unique_ptr<WindowHarness> m_window;
    QString m_folder;
    QList<QImage> m_frames[4];
    QList<QImage> m_small[4];
};

QTEST_MAIN(ReviewWindowTest)
#include "review_window_test.moc"
