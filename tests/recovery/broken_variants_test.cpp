// Every broken recording the simulator makes, opened in the window with
// real graphs: the splitter's message first (the one its code calls for),
// then the recording's own file is tried directly and either plays or
// fails; the window neither crashes nor hangs, closing leaves no split
// folder, and the recording's bytes are the same afterwards.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "player/recording/recording_check.h"
#include "window_harness.h"

class BrokenVariantsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY(m_recordings.isValid());
        QProcess recsim;
        recsim.start("/usr/bin/python3",
                     {KORVO_RECSIM, "-o", m_recordings.filePath("b.kvx"), "--break", "all",
                      "--channels", "1,2", "--duration", "1", "--size", "160x128"});
        QVERIFY(recsim.waitForFinished(600000));
        QCOMPARE(recsim.exitCode(), 0);
    }

    void brokenRecordingInTheRealWindow_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");  // "" when the simulator names no code
        const QStringList files = QDir(m_recordings.path()).entryList({"b_*.kvx"}, QDir::Files);
        QVERIFY(files.size() >= 20);
        for (const QString& name : files) {
            QFile manifest(m_recordings.filePath(name + ".json"));
            QVERIFY(manifest.open(QIODevice::ReadOnly));
            const QJsonObject broken =
                QJsonDocument::fromJson(manifest.readAll()).object().value("break").toObject();
            QString message;
            if (broken.value("expect").isDouble()) {
                const int code = broken.value("expect").toInt();
                message = QString::fromStdString(
                    broken.value("stage").toString() == "open"
                        ? korvo::recording::OpenFailureMessage(code)
                        : korvo::recording::SplitFailureMessage(code));
            }
            QTest::newRow(qPrintable(name)) << m_recordings.filePath(name) << message;
        }
    }

    void brokenRecordingInTheRealWindow() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        const QByteArray before = Checksum(path.toStdString());
        WindowHarness window;
        QVERIFY(window.valid());
        window.Load({path.toStdString()});
        // Let whatever plays play a while; a hang or crash ends the test here.
        QTest::qWait(1500);
        const auto& boxes = window.messages.boxes;
        if (!message.isEmpty()) {
            QVERIFY2(!boxes.empty(), "no message");
            QCOMPARE(QString::fromStdString(boxes[0].text), message);
        }
        for (const auto& box : boxes) qInfo("message: %s", box.text.c_str());
        window.Click(1038);
        QCOMPARE(window.SplitFolders(), QStringList());
        QCOMPARE(Checksum(path.toStdString()), before);
    }

  private:
    QTemporaryDir m_recordings;
};

QTEST_MAIN(BrokenVariantsTest)
#include "broken_variants_test.moc"
