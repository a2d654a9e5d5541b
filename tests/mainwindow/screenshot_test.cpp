// The real window on an X server (run under Xvfb): its picture is saved for a
// person to look at, and checked for the things a broken build loses first —
// icons on the transport buttons and black video panes where the template
// puts them.
#include <QScreen>
#include <QtTest>
#include <memory>

#include "fake_probe.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/window_messages.h"

namespace {

// Pixels of `area` darker than `limit` (0..255).
int DarkPixels(const QImage& image, const QRect& area, int limit) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) dark += qGray(image.pixel(x, y)) < limit;
    return dark;
}

}  // namespace

class ScreenshotTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY2(QGuiApplication::platformName() == "xcb", "run under xvfb-run");
        m_dlg =
            std::make_unique<CKorvoMediaPlayerDlg>(FakeProbeFactory(std::make_shared<ProbeLog>()));
        QVERIFY(m_dlg->Create());
        m_dlg->move(10, 10);
        m_dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        QTest::qWait(300);  // let the X server finish painting
        m_shot = m_dlg->screen()
                     ->grabWindow(m_dlg->winId(), 0, 0, m_dlg->width(), m_dlg->height())
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32);
        QVERIFY(m_shot.save(QStringLiteral(KORVO_SCREENSHOT)));
        qInfo("saved %s", KORVO_SCREENSHOT);
    }

    void cleanupTestCase() { m_dlg.reset(); }

    void transportButtonsShowTheirIcons_data() {
        QTest::addColumn<int>("id");
        for (int id : {1016, 1017, 1020, 1030, 1026, 1043, 1047}) QTest::addRow("%d", id) << id;
    }

    // Disabled buttons (Pre, Next) grey their icons, so any glyph clearly
    // darker than the button face counts.
    void transportButtonsShowTheirIcons() {
        QFETCH(int, id);
        const int glyph = DarkPixels(m_shot, Inner(id, 8), 200);
        QVERIFY2(glyph > 15, qPrintable(QString::number(glyph)));
    }

    void textButtonsShowTheirText() {
        QVERIFY(DarkPixels(m_shot, Inner(1009, 4), 100) > 10);  // "Load"
    }

    void panesAreBlackWhereTheTemplatePutsThem_data() {
        QTest::addColumn<int>("id");
        for (int id : {1004, 1005, 1006, 1007}) QTest::addRow("%d", id) << id;
    }

    void panesAreBlackWhereTheTemplatePutsThem() {
        QFETCH(int, id);
        const QRect inner = Inner(id, 4);
        QCOMPARE(DarkPixels(m_shot, inner, 20), inner.width() * inner.height());
    }

    // The File pop-up opened by message 0x478 over the window, saved as a
    // second picture.
    void fileMenuOpensOverTheWindow() {
        QMenu* file = korvo::mainwindow::GetSubMenu(m_dlg->Menu(), 0);
        korvo::mainwindow::PopupMenuMessage message(QRect(60, 40, 30, 20));
        QCoreApplication::sendEvent(m_dlg.get(), &message);
        QVERIFY(QTest::qWaitForWindowExposed(file));
        QTest::qWait(300);
        const QRect area = m_dlg->frameGeometry().united(file->geometry());
        const QImage shot = m_dlg->screen()
                                ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                .toImage();
        QVERIFY(shot.save(QStringLiteral(KORVO_MENU_SCREENSHOT)));
        const QRect menuInShot = file->geometry().translated(-area.topLeft());
        QVERIFY(DarkPixels(shot, menuInShot.adjusted(4, 4, -4, -4), 100) > 50);  // item texts
        file->hide();
    }

  private:
    // A control's rectangle in the picture, shrunk by `margin` on each side.
    QRect Inner(int id, int margin) const {
        QWidget* control = m_dlg->GetDlgItem(id);
        const QPoint topLeft = control->mapTo(m_dlg.get(), QPoint(0, 0));
        return QRect(topLeft, control->size()).adjusted(margin, margin, -margin, -margin);
    }

    std::unique_ptr<CKorvoMediaPlayerDlg> m_dlg;
    QImage m_shot;
};

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"
