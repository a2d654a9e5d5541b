// How the window lays out its panes and controls when it is resized: the
// bottom row keeps its distance to the lower edge, the large pane takes
// the room, and the four panes share it in halves rounded half up.
#include <QtTest>
#include <map>
#include <memory>

#include "fake_graph.h"
#include "window_harness.h"

namespace {

// Every control of the bottom rows (identifiers 1009..1047).
const QList<int> kBottomControls{1009, 1011, 1012, 1015, 1016, 1017, 1018, 1020, 1021,
                                 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030,
                                 1032, 1034, 1037, 1038, 1039, 1041, 1042, 1043, 1047};

}  // namespace

class LayoutTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_world = std::make_unique<FakeGraphWorld>();
        m_window = std::make_unique<WindowHarness>(FakeGraphFactory(m_world.get()));
        QVERIFY(m_window->valid());
        // The template's own sizes were rounded from dialog units; from the
        // first resize on, the panes follow the window's rules.
        Grow(QSize(10, 10));
    }

    void cleanup() {
        m_window.reset();
        m_world.reset();
    }

    // 100 pixels wider and 60 taller: (dx, dy, dw, dh) of each control.
    void widerAndTaller_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QRect>("change");  // x, y, width, height differences
        QTest::newRow("large pane") << 1008 << QRect(0, 0, 100, 60);
        QTest::newRow("pane 1") << 1004 << QRect(0, 0, 50, 30);
        QTest::newRow("pane 2") << 1005 << QRect(50, 0, 50, 30);
        QTest::newRow("pane 3") << 1006 << QRect(0, 30, 50, 30);
        QTest::newRow("pane 4") << 1007 << QRect(50, 30, 50, 30);
        QTest::newRow("label 1") << 1000 << QRect(0, 0, 0, 0);
        QTest::newRow("label 2") << 1001 << QRect(100, 0, 0, 0);
        QTest::newRow("label 3") << 1002 << QRect(0, 30, 0, 0);
        QTest::newRow("label 4") << 1003 << QRect(100, 30, 0, 0);
        for (int id : kBottomControls) QTest::addRow("%d", id) << id << QRect(0, 60, 0, 0);
    }

    void widerAndTaller() {
        QFETCH(int, id);
        QFETCH(QRect, change);
        const QRect before = m_window->Item(id)->geometry();
        Grow(QSize(100, 60));
        const QRect after = m_window->Item(id)->geometry();
        QCOMPARE(after.x() - before.x(), change.x());
        QCOMPARE(after.y() - before.y(), change.y());
        QCOMPARE(after.width() - before.width(), change.width());
        QCOMPARE(after.height() - before.height(), change.height());
    }

    // The panes tile the large pane's area without gaps, whatever the size.
    void quadPanesTileTheLargePane_data() {
        QTest::addColumn<QSize>("growth");
        QTest::newRow("wider") << QSize(213, 0);
        QTest::newRow("taller") << QSize(0, 91);
        QTest::newRow("smaller") << QSize(-151, -77);
    }

    void quadPanesTileTheLargePane() {
        QFETCH(QSize, growth);
        Grow(growth);
        const QRect large = m_window->Item(1008)->geometry();
        const QRect p1 = m_window->Item(1004)->geometry();
        const QRect p2 = m_window->Item(1005)->geometry();
        const QRect p3 = m_window->Item(1006)->geometry();
        const QRect p4 = m_window->Item(1007)->geometry();
        QCOMPARE(p1.topLeft(), large.topLeft());
        QCOMPARE(p2.left(), p1.right() + 1);
        QCOMPARE(p3.top(), p1.bottom() + 1);
        QCOMPARE(p4.topLeft(), QPoint(p2.left(), p3.top()));
        QCOMPARE(p1.width(), (large.width() + 1) / 2);
        QCOMPARE(p1.height(), (large.height() + 1) / 2);
        // The trackbar sits just below the large pane as at the start.
        QCOMPARE(m_window->Item(1029)->geometry().top() - large.bottom() - 1, 1);
    }

    // A large pane 851 pixels wide gives panes of 426 (half rounded up).
    void oddWidthRoundsHalfUp() {
        const int widen = 851 - m_window->Item(1008)->width();
        Grow(QSize(widen, 0));
        QCOMPARE(m_window->Item(1008)->width(), 851);
        QCOMPARE(m_window->Item(1004)->width(), 426);
        QCOMPARE(m_window->Item(1005)->geometry().left(), m_window->Item(1004)->x() + 426);
        QCOMPARE(m_window->Item(1001)->x(), m_window->Item(1004)->x() + 852);
    }

    // Sizes add up over any number of resizes: there and back again is
    // where it started.
    void resizingBackRestoresTheLayout() {
        std::map<int, QRect> before;
        for (QWidget* w :
             m_window->dlg().ClientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->objectName().toInt() > 0) before[w->objectName().toInt()] = w->geometry();
        Grow(QSize(123, 45));
        Grow(QSize(-60, 20));
        Grow(QSize(-63, -65));
        for (const auto& [id, rect] : before)
            QVERIFY2(m_window->Item(id)->geometry() == rect, qPrintable(QString::number(id)));
    }

    // The pictures of an open recording follow their panes.
    void shownPicturesStayInTheirPanes() {
        m_window->Load({RecordingFile("mask1101.kvx")});
        Grow(QSize(100, 60));
        QCOMPARE(m_world->Live("Video1.kvx")->pane.data(), m_window->Item(1004));
        QCOMPARE(m_world->Live("Video3.kvx")->pane.data(), m_window->Item(1006));
        QCOMPARE(m_world->Live("Video4.kvx")->pane.data(), m_window->Item(1007));
    }

  private:
    void Grow(const QSize& by) {
        CKorvoMediaPlayerDlg& window = m_window->dlg();
        const QSize client = window.ClientArea()->size();
        window.resize(window.size() + by);
        QTRY_COMPARE(window.ClientArea()->size(), client + by);
    }

    std::unique_ptr<FakeGraphWorld> m_world;
    std::unique_ptr<WindowHarness> m_window;
};

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
