// Files handed over by a later copy: what the message may hold, and what
// the running window's file list shows once they arrive.
#include <QComboBox>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>

#include "platform/message_box.h"
#include "player/app/handover_client.h"
#include "player/app/handover_protocol.h"
#include "player/app/handover_server.h"
#include "player/app/instance_handover.h"
#include "player/mainwindow/korvo_media_player_dlg.h"

using korvo::app::HandoverParse;

class HandoverTest : public QObject {
    Q_OBJECT

  private slots:
    // Each path ends with a NUL and one more NUL ends the list. The byte counts are given
    // explicitly because a plain literal would stop at its first NUL.
    void decode_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("paths");
        const QStringList none;
        // 22 bytes: 8 and a NUL, 11 and a NUL (é takes two in UTF-8), then the closing NUL.
        QTest::newRow("two paths")
            << QByteArray("/a/b.kvx\0/c d/é.asf\0\0", 22) << int(HandoverParse::Complete)
            << QStringList{"/a/b.kvx", "/c d/é.asf"};
        // Cut off inside the second path. The first one is whole, yet no path is expected until
        // the list has ended.
        QTest::newRow("not yet ended")
            << QByteArray("/a/b.kvx\0/c", 11) << int(HandoverParse::Incomplete) << none;
        QTest::newRow("relative path")
            << QByteArray("a.kvx\0\0", 7) << int(HandoverParse::Refused) << none;
        QTest::newRow("an option is no path")
            << QByteArray("--quit\0\0", 8) << int(HandoverParse::Refused) << none;
        QTest::newRow("empty list") << QByteArray("\0", 1) << int(HandoverParse::Refused) << none;
        // 2 MiB without a single NUL is refused rather than called incomplete, so there is a limit
        // to how much unfinished input is waited for.
        QTest::newRow("endless") << QByteArray(2 << 20, '/') << int(HandoverParse::Refused) << none;
    }

    void decode() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        QFETCH(QStringList, paths);
        QStringList decoded;
        QCOMPARE(int(korvo::app::DecodeHandover(bytes, &decoded)), result);
        // Checked for the failing rows too: a list that is incomplete or refused must leave the
        // output empty.
        QCOMPARE(decoded, paths);
    }

    void encodedListDecodesWhole() {
        // The newline shows that only NUL separates paths.
        const QStringList paths{"/x/1.kvx", "/y/with\nnewline.kvx"};
        QStringList decoded;
        QCOMPARE(korvo::app::DecodeHandover(korvo::app::EncodeHandover(paths), &decoded),
                 HandoverParse::Complete);
        QCOMPARE(decoded, paths);
    }

    // The window's list gets every file after its own, in order, and the
    // first handed-over one is opened (a text file: refused, and so seen).
    void filesJoinTheRunningWindowsList() {
        QTemporaryDir run;
        // Set before the window and the listener exist, so that the test runs with a runtime
        // directory of its own.
        qputenv("XDG_RUNTIME_DIR", run.path().toUtf8());
        std::vector<std::string> boxes;
        // Answers each box at once, so none waits for a user, and keeps its text for the
        // comparisons below.
        korvo::platform::SetMessageHandler(
            [&boxes](const std::string& text, const std::string&, korvo::platform::MessageButtons) {
                boxes.push_back(text);
                return korvo::platform::MessageAnswer::Ok;
            });
        CKorvoMediaPlayerDlg dlg([] { return nullptr; });
        QVERIFY(dlg.Create());
        auto* list = qobject_cast<QComboBox*>(dlg.GetDlgItem(1037));
        QVERIFY(list != nullptr);
        // The window's own file comes first. Waiting for its refusal fixes the starting point: one
        // list entry and one box before anything is handed over.
        korvo::app::DeliverFiles(&dlg, {run.filePath("own.txt")});
        QTRY_COMPARE(boxes.size(), std::size_t(1));

        korvo::app::ReceiveFilesWhenShown(&dlg, "test guard");
        dlg.show();
        const QStringList sent{run.filePath("second.txt"), run.filePath("third.kvx")};
        std::atomic<int> taken{-1};
        // The sender gets its own thread because this one has to keep running the window's event
        // loop, which QTRY_COMPARE does while it waits. The value stays -1 until the call returns,
        // then becomes 1 for success.
        std::thread later([&] {
            taken = korvo::app::HandOverFiles(korvo::app::HandoverSocketPath("test guard"), sent);
        });
        QTRY_COMPARE(taken.load(), 1);
        later.join();
        // The window's own file at index 0 and the two sent ones behind it.
        QTRY_COMPARE(list->count(), 3);
        QCOMPARE(list->itemText(1), sent[0]);
        QCOMPARE(list->itemText(2), sent[1]);
        QTRY_COMPARE(boxes.size(), std::size_t(2));
        QCOMPARE(boxes[1], boxes[0]);  // the same refusal: the .txt one opened
        dlg.close();
    }

    void nobodyListeningIsNoHandOver() {
        QTemporaryDir run;
        // The directory is new and empty, so there is no socket to connect to and the call must
        // report failure.
        QVERIFY(!korvo::app::HandOverFiles(run.filePath("none.socket"), {"/a.kvx"}));
    }
};

QTEST_MAIN(HandoverTest)
#include "handover_test.moc"
