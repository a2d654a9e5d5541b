// The window after start-up: every control of its template where it belongs,
// in the state start-up leaves it, with its tooltip, icon and caption.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QtTest>
#include <memory>

#include "fake_probe.h"
#include "player/controls/xtip_combo_box.h"
#include "player/mainwindow/icon_buttons.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/video_pane.h"

namespace {

// What kind of control a widget is, in the words of the table below.
QString KindOf(QWidget* w) {
    // The test order matters: an icon button is also a QPushButton, so the window's own classes
    // come first; after the plain QPushButton check it would be reported as "button". Those
    // classes are told apart by dynamic_cast, which, unlike qobject_cast, needs no Q_OBJECT in
    // them.
    if (dynamic_cast<VideoPane*>(w)) return "pane";
    if (dynamic_cast<BitmapButton*>(w)) return "bitmap button";
    if (dynamic_cast<IconPushButton*>(w)) return "icon button";
    if (dynamic_cast<CXTipComboBox*>(w)) return "drop-down list";
    if (qobject_cast<QCheckBox*>(w)) return "check box";
    if (qobject_cast<QPushButton*>(w)) return "button";
    if (qobject_cast<QSlider*>(w)) return "trackbar";
    if (qobject_cast<QLabel*>(w)) return "label";
    return "other";
}

// QAbstractButton covers push buttons and check boxes alike. Widgets that are neither button nor
// label give a null QString, which compares equal to the "" in their rows.
QString TextOf(QWidget* w) {
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    return QString();
}

}  // namespace

// All tests share one window, created once and never given a file to open. A test that changes it
// has to put it back, because the later slots, run in the order of declaration, read the same
// window.
class ControlsTest : public QObject {
    Q_OBJECT

  private slots:
    // The fake probe stands in for the real graph and by default succeeds at every call. If
    // Create() fails here, Qt Test runs none of the tests, so they can use m_dlg unchecked.
    void initTestCase() {
        m_probe = std::make_shared<ProbeLog>();
        m_dlg = std::make_unique<CKorvoMediaPlayerDlg>(FakeProbeFactory(m_probe));
        QVERIFY(m_dlg->Create());
    }

    void cleanupTestCase() { m_dlg.reset(); }

    // Supplies controls() with one row for each control. The number of rows, 36, is also the count
    // templateHoldsNoOtherControl() expects, so adding or dropping a control means changing both.
    void controls_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry");  // pixels; height -1: the box's own
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        // Pixels from dialog units by hand: x * 1.5 and y * 1.625, halves up.
        auto row = [](int id, const char* kind, const char* text, QRect rect, bool enabled,
                      bool visible) {
            // Values must be streamed in the order of the columns above, since Qt Test matches
            // them by position and type. The C strings become QString on the way in, and the id
            // names the row in the test output.
            QTest::addRow("%d", id) << id << kind << text << rect << enabled << visible;
        };
        // For example, 20 by 1 units gives x = 30 and y = 1.625, rounded to 2; a size of 213 by
        // 190 gives 319.5 and 308.75, so 320 by 309.
        row(1004, "pane", "", {30, 2, 320, 309}, true, true);
        row(1005, "pane", "", {350, 2, 320, 309}, true, true);
        row(1006, "pane", "", {30, 310, 320, 309}, true, true);
        row(1007, "pane", "", {350, 310, 320, 309}, true, true);
        // Covers the area of the four panes above and starts hidden. Each value is rounded on its
        // own, so its right edge is 669 while theirs is 670.
        row(1008, "pane", "", {30, 2, 639, 618}, true, false);
        row(1000, "label", "1", {15, 2, 15, 13}, true, true);
        row(1001, "label", "2", {669, 2, 15, 13}, true, true);
        row(1002, "label", "3", {15, 310, 15, 13}, true, true);
        row(1003, "label", "4", {669, 310, 15, 13}, true, true);
        row(1029, "trackbar", "", {8, 621, 522, 24}, true, true);
        // The data exchange has replaced the template's "0.0" by the members.
        row(1027, "label", "0", {533, 626, 51, 13}, true, true);
        row(1018, "label", "/", {585, 626, 9, 13}, true, true);
        row(1028, "label", "0", {596, 626, 51, 13}, true, true);
        row(1015, "label", "s", {648, 626, 12, 13}, true, true);
        row(1016, "icon button", "Play", {39, 645, 39, 33}, true, true);
        row(1017, "icon button", "Pause", {84, 645, 39, 33}, true, true);
        row(1020, "icon button", "Stop", {129, 645, 39, 33}, true, true);
        // Pre and Next start disabled because no entry is open to step from.
        row(1030, "icon button", "Pre", {174, 645, 39, 33}, false, true);
        row(1026, "icon button", "Next", {219, 645, 39, 33}, false, true);
        row(1043, "icon button", "Right", {264, 645, 39, 33}, true, true);
        row(1047, "icon button", "Left", {306, 645, 39, 33}, true, true);
        row(1009, "button", "Load", {389, 647, 44, 31}, true, true);
        row(1011, "button", "Replay", {434, 647, 44, 31}, true, true);
        row(1025, "check box", "Audio", {509, 655, 45, 16}, false, true);
        row(1021, "check box", "1", {555, 655, 24, 16}, false, true);
        row(1022, "check box", "2", {579, 655, 24, 16}, false, true);
        row(1023, "check box", "3", {603, 655, 24, 16}, false, true);
        row(1024, "check box", "4", {627, 655, 24, 16}, false, true);
        row(1032, "bitmap button", "", {635, 674, 38, 33}, false, false);
        row(1042, "label", "0", {39, 687, 18, 13}, true, true);
        row(1041, "label", "0", {60, 687, 18, 13}, true, true);
        row(1037, "drop-down list", "", {81, 683, 395, -1}, true, true);
        // The height of -1 is a marker that controls() replaces before comparing.
        row(1039, "button", "Start", {479, 683, 38, 23}, true, true);
        row(1038, "button", "Del", {518, 683, 38, 23}, true, true);
        // Mute and volume, which the recorder's own window lacks.
        row(1012, "icon button", "Mute", {348, 645, 36, 33}, true, true);
        row(1034, "trackbar", "", {558, 684, 75, 20}, true, true);
    }

    void controls() {
        QFETCH(int, id);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QRect, geometry);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);

        QWidget* w = m_dlg->GetDlgItem(id);
        QVERIFY(w);
        // Geometry is relative to the parent, so the table's pixels only hold for direct children
        // of the client area.
        QCOMPARE(w->parentWidget(), m_dlg->ClientArea());
        QCOMPARE(KindOf(w), kind);
        QCOMPARE(TextOf(w), text);
        // The height of a drop-down list depends on style and font, so it is taken from the widget
        // itself; top, left and width are still checked against the row.
        if (geometry.height() < 0) geometry.setHeight(w->sizeHint().height());
        QCOMPARE(w->geometry(), geometry);
        QCOMPARE(w->isEnabled(), enabled);
        // isHidden() tells whether the control itself was hidden; isVisible() would also be false
        // whenever the window is not on screen.
        QCOMPARE(!w->isHidden(), visible);
    }

    // Catches extra controls, which the table alone would miss. Template controls have their
    // numeric id as object name, so helper widgets with other names are not counted, nor are
    // widgets nested inside a control.
    void templateHoldsNoOtherControl() {
        int named = 0;
        for (QWidget* w : m_dlg->ClientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            bool ok = false;
            w->objectName().toInt(&ok);
            named += ok ? 1 : 0;
        }
        QCOMPARE(named, 36);
    }

    void clientAreaIsTheTemplateSize() { QCOMPARE(m_dlg->ClientArea()->size(), QSize(698, 713)); }

    void captionAndIcon() {
        QCOMPARE(m_dlg->windowTitle(), QString("Teza Media Player"));
        QVERIFY(!m_dlg->windowIcon().isNull());
    }

    void toolTips_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("tip");
        QTest::newRow("play") << 1016 << "Play Video File";
        QTest::newRow("pause") << 1017 << "Pause Video File";
        QTest::newRow("stop") << 1020 << "Stop Video File";
        QTest::newRow("progress") << 1029 << "Video Progress Bar";
        QTest::newRow("next") << 1026 << "Next Video File";
        QTest::newRow("previous") << 1030 << "Previous Video File";
        QTest::newRow("play list") << 1032 << "Play List";
        // Rows with an empty tip check that no tooltip is set.
        QTest::newRow("load has none") << 1009 << "";
        QTest::newRow("rotate has none") << 1043 << "";
    }

    void toolTips() {
        QFETCH(int, id);
        QFETCH(QString, tip);
        QCOMPARE(m_dlg->GetDlgItem(id)->toolTip(), tip);
    }

    void buttonsCarryIcons_data() {
        QTest::addColumn<int>("id");
        for (int id : {1016, 1017, 1020, 1043, 1047, 1030, 1026}) QTest::addRow("%d", id) << id;
    }

    // Each button shows a picture: the icon is not empty at button size.
    void buttonsCarryIcons() {
        QFETCH(int, id);
        auto* button = qobject_cast<QPushButton*>(m_dlg->GetDlgItem(id));
        const QImage image = button->icon().pixmap(QSize(24, 24)).toImage();
        QVERIFY(!image.isNull());
        // A fully transparent picture is not null, so pixels more than half opaque are counted; at
        // 24 by 24 that is more than 20 of 576.
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) opaque += qAlpha(image.pixel(x, y)) > 128;
        QVERIFY2(opaque > 20, qPrintable(QString("only %1 opaque pixels").arg(opaque)));
    }

    void playListButtonSizedToItsBitmap() {
        auto* button = dynamic_cast<BitmapButton*>(m_dlg->GetDlgItem(1032));
        QVERIFY(!button->UpBitmap().isNull());
        QVERIFY(!button->DownBitmap().isNull());
        // The bitmap sets the size, so the 38 by 33 in the table has to change with the picture.
        QCOMPARE(button->size(), button->UpBitmap().size());
    }

    void trackbarRange() {
        auto* bar = qobject_cast<QSlider*>(m_dlg->GetDlgItem(1029));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 1000);
        QCOMPARE(bar->value(), 0);
    }

    void minimumSize() {
        QCOMPARE(m_dlg->minimumSize(), QSize(356, 348));
        const QSize before = m_dlg->size();
        // Qt clamps the request to the minimum size. The old size is restored afterwards because
        // sessionAfterStartUp() measures the client area again.
        m_dlg->resize(100, 100);
        QCOMPARE(m_dlg->size(), QSize(356, 348));
        m_dlg->resize(before);
    }

    // Start-up leaves the session as the first handlers expect it: nothing
    // open, nothing shown, and the pictures' folder made.
    void sessionAfterStartUp() {
        const korvo::session::PlaybackSession& session = m_dlg->Session();
        // An index of -1 stands for no current entry, and likewise for no sound channel below.
        QCOMPARE(session.Files().Current(), -1);
        QCOMPARE(session.SoundChannel(), -1);
        QVERIFY(session.Current() == nullptr);
        for (int channel = 0; channel < 4; ++channel) {
            QCOMPARE(session.Shown().GraphOf(channel), nullptr);
            QVERIFY(!session.Shown().Checked(channel));
        }
        QCOMPARE(m_dlg->ClientArea()->rect(), QRect(0, 0, 698, 713));
        QVERIFY(QString::fromStdString(m_dlg->PictureFolder()).endsWith("/Pic/"));
        QVERIFY(QFileInfo(QString::fromStdString(m_dlg->PictureFolder())).isDir());
    }

  private:
    // Shared with the probe factory and the probes it makes, which still write to the log in their
    // destructors.
    std::shared_ptr<ProbeLog> m_probe;
    std::unique_ptr<CKorvoMediaPlayerDlg> m_dlg;
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
