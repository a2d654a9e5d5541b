// The status line that sums up one still command: counts, the folder with
// "~" for the home folder, one picture named, failures with their reason.
#include "player/mainwindow/still_summary.h"

#include <QtTest>

using korvo::mainwindow::StillResult;
using korvo::mainwindow::StillsSummary;

// Checks the exact wording of the status line from a table. Each row of summary_data() gives the
// counts of saved and failed pictures, a folder and the expected text; summary() turns the counts
// into a result list, successes first, and compares the whole string.
class StillSummaryTest : public QObject {
    Q_OBJECT

  private slots:
    void summary_data() {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        const QString pics = "/home/ann/Pictures/KorvoMediaPlayer";
        QTest::newRow("four in home")
            << 4 << 0 << pics << "4 pictures saved in ~/Pictures/KorvoMediaPlayer";
        QTest::newRow("outside home") << 2 << 0 << "/srv/pic"
                                      << "2 pictures saved in /srv/pic";
        // "/home/anna" starts with the characters of "/home/ann", so a bare prefix match would
        // shorten this path to "~a/p"; it must stay whole.
        QTest::newRow("home's namesake") << 2 << 0 << "/home/anna/p"
                                         << "2 pictures saved in /home/anna/p";
        QTest::newRow("one named") << 1 << 0 << pics << "Picture saved: p0_ch1.jpg";
        QTest::newRow("some failed") << 3 << 1 << pics
                                     << "3 pictures saved in ~/Pictures/KorvoMediaPlayer, 1 not "
                                        "saved (No space left on device)";
        QTest::newRow("one failed")
            << 0 << 1 << pics << "Picture not saved: f0_ch1.jpg (No space left on device)";
        QTest::newRow("all failed")
            << 0 << 2 << pics << "2 pictures not saved (No space left on device)";
    }

    void summary() {
        QFETCH(int, written);
        QFETCH(int, failed);
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        std::vector<StillResult> results;
        // Numbering starts at 0, so a single success is p0_ch1.jpg, the name the "one named" row
        // expects; failures start at f0_ch1.jpg likewise.
        for (int i = 0; i < written; ++i)
            results.push_back(
                {QString("%1/p%2_ch1.jpg").arg(folder).arg(i).toStdString(), true, ""});
        for (int i = 0; i < failed; ++i)
            results.push_back({QString("%1/f%2_ch1.jpg").arg(folder).arg(i).toStdString(), false,
                               "No space left on device"});
        // The home folder is passed in, so the "~" rows don't depend on the account running the
        // test.
        QCOMPARE(StillsSummary(results, "/home/ann"), expected);
    }
};

QTEST_MAIN(StillSummaryTest)
#include "still_summary_test.moc"
