// Turning channels through the window with real graphs: the pane's pixels
// after Right are ffmpeg's frame turned clockwise, Rotate.ini keeps the
// shared mode and each turned channel's own, and the next load starts with
// the stored modes.
#include <QFile>
#include <QtTest>
#include <cmath>
#include <memory>

#include "platform/folders.h"
#include "reference_frames.h"
#include "window_harness.h"

namespace {

// Our scaling and colour conversion differ a little from ffmpeg's.
constexpr double kSamePicture = 8.0;

QString IniText() {
    QFile file(QString::fromStdString(korvo::platform::PlayerConfigFolder() + "/Rotate.ini"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class RotationWindowTest : public QObject {
    Q_OBJECT

  private:
    QWidget* VideoWindow(int pane) {
        const auto children = m_window->Item(pane)->findChildren<QWidget*>();
        return children.isEmpty() ? nullptr : children.first();
    }
    // The pane's picture equals the channel file's first frame with `turn`.
    bool Shows(int pane, const QString& file, const QString& turn) {
        QWidget* window = VideoWindow(pane);
        if (window == nullptr) return false;
        const QImage expected = ReferenceFrame(file, 0, window->size(), turn);
        return MeanDifference(window->grab().toImage(), expected) < kSamePicture;
    }

  private slots:
    void init() {
        m_window = std::make_unique<WindowHarness>();
        QVERIFY(m_window->valid());
        m_window->Load({RecordingFile("quad.kvx")});
        QCOMPARE(m_window->SplitFolders().size(), 1);
        m_folder = m_window->TempRoot() + "/" + m_window->SplitFolders()[0];
    }
    void cleanup() { m_window.reset(); }

    void rightTurnsTheCheckedChannelsAndIsRemembered() {
        const QString first = m_folder + "/Video1.kvx";
        m_window->Click(1020);  // Stop: the first frame, the boxes free
        QTRY_VERIFY_WITH_TIMEOUT(Shows(1004, first, ""), 5000);
        // Only channels 1 and 2 turn.
        QVERIFY(m_window->Enabled(1023) && m_window->Checked(1023));
        m_window->Click(1023);
        m_window->Click(1024);
        m_window->Click(1043);
        QWidget* window = VideoWindow(1004);
        QVERIFY(window);
        QVERIFY(window->height() > window->width());  // portrait now
        QTRY_VERIFY_WITH_TIMEOUT(Shows(1004, first, "transpose=clock,"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(1005, m_folder + "/Video2.kvx", "transpose=clock,"), 5000);
        const QString ini = IniText();
        QVERIFY2(ini.contains("Rotation=1"), qPrintable(ini));
        QVERIFY2(ini.contains(QRegularExpression("RotationChannel1\\s*=\\s*1")), qPrintable(ini));
        QVERIFY2(ini.contains(QRegularExpression("RotationChannel2\\s*=\\s*1")), qPrintable(ini));
        QVERIFY2(!ini.contains("RotationChannel3"), qPrintable(ini));

        // Left on channel 2 alone turns it back; channel 1 keeps its turn.
        m_window->Click(1021);
        m_window->Click(1047);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(1008, m_folder + "/Video2.kvx", ""), 5000);

        // A new load: channel 1 starts turned, channel 2 and the channels
        // that never turned start with the shared mode of the last turn (0).
        m_window->Menu(32776);  // Close All File
        m_window->Load({RecordingFile("quad.kvx")});
        m_folder = m_window->TempRoot() + "/" + m_window->SplitFolders()[0];
        QTRY_VERIFY_WITH_TIMEOUT(Shows(1004, m_folder + "/Video1.kvx", "transpose=clock,"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(1005, m_folder + "/Video2.kvx", ""), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Shows(1007, m_folder + "/Video4.kvx", ""), 5000);
    }

  private:
    std::unique_ptr<WindowHarness> m_window;
    QString m_folder;
};

QTEST_MAIN(RotationWindowTest)
#include "rotation_window_test.moc"
