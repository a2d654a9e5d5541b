// The file-list combo box shows a clipped entry whole in a tip laid over it:
// over the closed box and over the rows of its open list. Everything is
// observed on the screen: which tip window shows, where, and its colours.
#include "player/controls/xtip_combo_box.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QtTest>

#include "tip_probe.h"

using tip_probe::ShownTip;

namespace {

const QString kLong = QStringLiteral(
    "/home/someone/Recordings/2024-05-17 parking lot north gate/channel-4 night.kvx");
const QString kShort = QStringLiteral("a.kvx");

// Colours no style would pick, so the tip's are recognisably the control's.
QPalette DistinctPalette() {
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(0xff, 0xf8, 0xd0));
    palette.setColor(QPalette::Text, QColor(0x40, 0x10, 0x00));
    palette.setColor(QPalette::Highlight, QColor(0x20, 0x60, 0x30));
    palette.setColor(QPalette::HighlightedText, QColor(0xe0, 0xff, 0xe0));
    return palette;
}

// The cursor moves first, so that a hide check sees it where the event was.
// The move is sent to the widget itself: the platform may already have
// reported that position to whichever window lies beneath, and a second
// report of an unchanged position would be dropped.
void MoveMouse(QWidget* widget, const QPoint& local) {
    const QPoint global = widget->mapToGlobal(local);
    QCursor::setPos(global);
    QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &move);
}

QRect ButtonArea(CXTipComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.subControls = QStyle::SC_All;
    return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow,
                                          combo);
}

}  // namespace

class XTipComboBoxTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_window = std::make_unique<QWidget>();
        m_window->setGeometry(40, 40, 320, 200);
        m_other = new QWidget(m_window.get());
        m_other->setFocusPolicy(Qt::StrongFocus);
        m_other->setGeometry(10, 60, 50, 20);
        m_combo = new CXTipComboBox(m_window.get());
        m_combo->setPalette(DistinctPalette());
        m_combo->setGeometry(10, 10, 220, 24);
        m_combo->addItems({kLong, kShort, kLong + " (second)"});
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup() {
        m_window.reset();
        QCursor::setPos(0, 0);
    }

    void closedBox_data() {
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("overButton");
        QTest::addColumn<bool>("tipShown");
        QTest::addColumn<int>("background");
        QTest::addColumn<int>("text");
        const int none = -1;
        QTest::newRow("short entry fits") << 1 << true << false << false << none << none;
        QTest::newRow("long entry, unfocused: window colours")
            << 0 << false << false << true << int(QPalette::Base) << int(QPalette::Text);
        QTest::newRow("long entry, focused: highlight colours")
            << 0 << true << false << true << int(QPalette::Highlight)
            << int(QPalette::HighlightedText);
        QTest::newRow("long entry, mouse on the button")
            << 0 << true << true << false << none << none;
    }

    void closedBox() {
        QFETCH(int, entry);
        QFETCH(bool, focused);
        QFETCH(bool, overButton);
        QFETCH(bool, tipShown);
        QFETCH(int, background);
        QFETCH(int, text);
        m_combo->setCurrentIndex(entry);
        (focused ? static_cast<QWidget*>(m_combo) : m_other)->setFocus();
        QTRY_COMPARE(QApplication::focusWidget() == m_combo, focused);

        const QRect button = ButtonArea(m_combo);
        MoveMouse(m_combo, overButton ? button.center() : QPoint(20, 12));
        auto* tip = ShownTip();
        QCOMPARE(tip != nullptr, tipShown);
        if (!tipShown) return;

        QCOMPARE(tip->text(), m_combo->currentText());
        QCOMPARE(tip->geometry().topLeft(), m_combo->mapToGlobal(QPoint(1, 3)));
        // Whole: the tip reaches past the clipped text and the button.
        QVERIFY(tip->geometry().right() > m_combo->mapToGlobal(m_combo->rect().topRight()).x());
        const QPalette palette = DistinctPalette();
        QCOMPARE(tip_probe::DominantColor(tip), palette.color(QPalette::ColorRole(background)));
        QVERIFY(tip_probe::HasPixelOf(tip, palette.color(QPalette::ColorRole(text))));
    }

    void movingOntoTheButtonHidesAtOnce() {
        MoveMouse(m_combo, QPoint(20, 12));
        QVERIFY(ShownTip() != nullptr);
        MoveMouse(m_combo, ButtonArea(m_combo).center());
        QCOMPARE(ShownTip(), nullptr);
    }

    void tipFollowsTheSelection() {
        MoveMouse(m_combo, QPoint(20, 12));
        QCOMPARE(ShownTip()->text(), kLong);
        m_combo->setCurrentIndex(2);
        MoveMouse(m_combo, QPoint(30, 12));
        QCOMPARE(ShownTip()->text(), kLong + " (second)");
        m_combo->setCurrentIndex(1);
        MoveMouse(m_combo, QPoint(40, 12));
        QCOMPARE(ShownTip(), nullptr);
    }

    // No mouse event reaches the control once the cursor has left it; the
    // hide check alone takes the tip down.
    void leavingWithoutAMoveHidesOnTheHideCheck() {
        MoveMouse(m_combo, QPoint(20, 12));
        QVERIFY(ShownTip() != nullptr);
        QCursor::setPos(m_window->mapToGlobal(QPoint(300, 190)));
        QVERIFY(ShownTip() != nullptr);
        QTRY_COMPARE(ShownTip(), nullptr);
    }

    void openList_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("tipShown");
        QTest::newRow("long row") << 0 << true;
        QTest::newRow("short row") << 1 << false;
        QTest::newRow("another long row") << 2 << true;
    }

    void openList() {
        QFETCH(int, row);
        QFETCH(bool, tipShown);
        QAbstractItemView* list = OpenList();
        QWidget* viewport = list->viewport();
        const QRect rowArea = RowArea(list, row);
        MoveMouse(viewport, rowArea.center());
        auto* tip = ShownTip();
        QCOMPARE(tip != nullptr, tipShown);
        if (!tipShown) return;
        QCOMPARE(tip->text(), m_combo->itemText(row));
        QCOMPARE(tip->geometry().topLeft(), viewport->mapToGlobal(rowArea.topLeft()));
        QVERIFY(tip->geometry().right() > viewport->mapToGlobal(rowArea.topRight()).x());
        const QPalette palette = DistinctPalette();
        QCOMPARE(tip_probe::DominantColor(tip), palette.color(QPalette::Highlight));
    }

    void listTipLeavesForShortRowsAndWhenTheListCloses() {
        QAbstractItemView* list = OpenList();
        QWidget* viewport = list->viewport();
        auto rowCenter = [&](int row) { return RowArea(list, row).center(); };
        MoveMouse(viewport, rowCenter(0));
        QVERIFY(ShownTip() != nullptr);
        MoveMouse(viewport, rowCenter(1));
        QCOMPARE(ShownTip(), nullptr);
        MoveMouse(viewport, rowCenter(2));
        QVERIFY(ShownTip() != nullptr);
        m_combo->hidePopup();
        QTRY_COMPARE(ShownTip(), nullptr);
    }

    // However often the list opens, it is the same list with one tip.
    void listIsAttachedOnce() {
        QAbstractItemView* first = OpenList();
        const int tips = tip_probe::AllTips().size();
        for (int i = 0; i < 3; ++i) {
            m_combo->hidePopup();
            QCOMPARE(OpenList(), first);
        }
        QCOMPARE(tip_probe::AllTips().size(), tips);
        QCOMPARE(tips, 2);  // the box's and the list's
    }

  private:
    // The part of a row the list shows: a list view's row is as wide as its
    // text, even where the list cuts it off.
    static QRect RowArea(QAbstractItemView* list, int row) {
        return list->visualRect(list->model()->index(row, 0)) & list->viewport()->rect();
    }

    QAbstractItemView* OpenList() {
        m_combo->showPopup();
        QAbstractItemView* list = m_combo->view();
        [&] { QTRY_VERIFY(list->isVisible()); }();
        return list;
    }

    std::unique_ptr<QWidget> m_window;
    QWidget* m_other = nullptr;
    CXTipComboBox* m_combo = nullptr;
};

QTEST_MAIN(XTipComboBoxTest)
#include "xtip_combo_box_test.moc"
