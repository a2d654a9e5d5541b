// How the window answers keys, its own messages, its menus and closing.
#include <QAbstractSlider>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "fake_probe.h"
#include "player/mainwindow/file_menu.h"
#include "player/mainwindow/korvo_media_player_dlg.h"
#include "player/mainwindow/window_messages.h"

using namespace korvo::mainwindow;

// Each test drives a freshly built dialog with key presses, context-menu events and its own
// messages, then reads the answer from what the window exposes: visibility, the finished signal,
// menu contents and the messages' result fields. The test framework runs init before and cleanup
// after every test and data row, so no menu, focus or dialog result carries over. One test also
// builds a second dialog of its own, because a modal run has to start from a window that is not
// yet shown.
class RoutingTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        m_dlg =
            std::make_unique<CKorvoMediaPlayerDlg>(FakeProbeFactory(std::make_shared<ProbeLog>()));
        QVERIFY(m_dlg->Create());
        // Qt shifts a pop-up that would leave the screen. From the corner the menus have room to
        // open, so the exact position checks below can hold.
        m_dlg->move(0, 0);
        m_dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    }

    void cleanup() { m_dlg.reset(); }

    void escapeDoesNotCloseTheWindow() {
        QSignalSpy finished(m_dlg.get(), &QDialog::finished);
        // A plain QDialog rejects itself on Escape. The key goes first to a child control, from
        // which an unhandled key travels up to the dialog, and then to the dialog directly.
        QTest::keyClick(m_dlg->GetDlgItem(1009), Qt::Key_Escape);
        QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
        // Lets a close that was only queued take effect before the checks.
        QCoreApplication::processEvents();
        QVERIFY(m_dlg->isVisible());
        QCOMPARE(finished.count(), 0);
    }

    void otherKeysStillReachTheControls() {
        auto* bar = qobject_cast<QAbstractSlider*>(m_dlg->GetDlgItem(1029));
        bar->setFocus();
        QTest::keyClick(bar, Qt::Key_End);
        // End takes a slider to its maximum, so this also fixes the top of the bar's range at
        // 1000.
        QCOMPARE(bar->value(), 1000);
    }

    void closeBoxEndsTheWindowWithCancel() {
        QSignalSpy finished(m_dlg.get(), &QDialog::finished);
        QVERIFY(m_dlg->close());
        QCOMPARE(finished.count(), 1);
        // The first index picks the emission, the second its argument, which is the dialog's
        // result code.
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
        QVERIFY(!m_dlg->isVisible());
    }

    void doModalReturnsWhenTheWindowIsClosed() {
        CKorvoMediaPlayerDlg dlg(FakeProbeFactory(std::make_shared<ProbeLog>()));
        // DoModal blocks, so the close is queued beforehand and fires once the modal event loop
        // runs.
        QTimer::singleShot(0, &dlg, [&dlg] { dlg.close(); });
        QCOMPARE(dlg.DoModal(), int(QDialog::Rejected));
    }

    void fileMenuHoldsItsItems() {
        QMenu* file = GetSubMenu(m_dlg->Menu(), 0);
        QVERIFY(file);
        QCOMPARE(file->title(), QString("File"));
        QStringList items;
        // Flattens the menu into one string per entry: "-" for a separator, the title and ">" for
        // a sub-menu, otherwise text=command. A shortcut after a tab is part of the text.
        for (QAction* item : file->actions()) {
            if (item->isSeparator())
                items << "-";
            else if (item->menu())
                items << item->text() + ">";
            else
                items << QString("%1=%2").arg(item->text()).arg(CommandOf(item));
        }
        // Order, separators and command numbers all count, so a new menu entry needs its line
        // here.
        QCOMPARE(items,
                 QStringList({"Load File..=32772", "Close File=32773", "Close All File=32776", "-",
                              "Save Picture (JPEG)\tS=1036", "Save Picture (BMP)\tShift+S=1035",
                              "Snapshot all channels=32790", "Export AVI...=1031",
                              "Export range...=32791", "Export view...=32795",
                              "Export evidence...=32797", "-",
                              "File List>", "-",
                              "Audio Device>", "-",
                              "Recent Files>", "-",
                              "Next activity\tCtrl+Right=32810",
                              "Previous activity\tCtrl+Left=32811", "-", "Exit=32771"}));
        QCOMPARE(m_dlg->Menu()->actions().size(), 1);
    }

    void subMenusOpenEmpty_data() {
        QTest::addColumn<QString>("title");
        // The "Audio Device" sub-menu is filled at start: channel_commands_test.
        QTest::newRow("File List") << "File List";
    }

    // The sub-menu is reached by its position, found from its title: the
    // commands above it may grow.
    void subMenusOpenEmpty() {
        QFETCH(QString, title);
        QMenu* file = GetSubMenu(m_dlg->Menu(), 0);
        QVERIFY(file);
        int position = -1;
        // Separators count as positions too: with the entries listed above, "File List" is at 12.
        // An absent title leaves -1.
        for (int i = 0; i < file->actions().size(); ++i)
            if (file->actions()[i]->menu() && file->actions()[i]->text() == title) position = i;
        QMenu* sub = GetSubMenu(file, position);
        QVERIFY(sub);
        QCOMPARE(sub->actions().size(), 1);
        QAction* placeholder = sub->actions().first();
        QVERIFY(placeholder->text().isEmpty());
        QVERIFY(!placeholder->isEnabled());
        QCOMPARE(CommandOf(placeholder), 0);
    }

    void fileMenuIsTheMenuBar() {
        auto* bar = m_dlg->findChild<QMenuBar*>();
        QVERIFY(bar && bar->isVisible());
        QCOMPARE(bar->actions().size(), 1);
        QCOMPARE(bar->actions().first()->menu(), GetSubMenu(m_dlg->Menu(), 0));
        // The menu bar takes no room from the controls.
        QCOMPARE(m_dlg->ClientArea()->geometry().top(), bar->geometry().bottom() + 1);
        // The client area keeps its full size below the bar, so the window itself has to be taller
        // by the bar's height.
        QCOMPARE(m_dlg->ClientArea()->size(), QSize(698, 713));
    }

    // Message 0x478 opens the File pop-up at (left - 3, top - 7) of the given
    // client rectangle.
    void popupMessageOpensFileMenuAtItsPlace() {
        QMenu* file = GetSubMenu(m_dlg->Menu(), 0);
        // Left 60 and top 40 give the expected point (57, 33); the width and height play no part
        // in it.
        PopupMenuMessage message(QRect(60, 40, 30, 20));
        QVERIFY(QCoreApplication::sendEvent(m_dlg.get(), &message));
        QCOMPARE(message.result, 0L);
        QTRY_VERIFY(file->isVisible());
        QCOMPARE(file->pos(), m_dlg->ClientArea()->mapToGlobal(QPoint(57, 33)));
        file->hide();
    }

    void rightClickOpensFileMenu() {
        QMenu* file = GetSubMenu(m_dlg->Menu(), 0);
        QWidget* pane = m_dlg->GetDlgItem(1005);
        const QPoint local(20, 30);
        QContextMenuEvent click(QContextMenuEvent::Mouse, local, pane->mapToGlobal(local));
        QCoreApplication::sendEvent(pane, &click);
        QTRY_VERIFY(file->isVisible());
        // Here the menu opens exactly at the click, without the offset that the pop-up message
        // applies.
        QCOMPARE(file->pos(), pane->mapToGlobal(local));
        file->hide();
    }

    void exitItemEndsTheWindow() {
        QSignalSpy finished(m_dlg.get(), &QDialog::finished);
        QMenu* file = GetSubMenu(m_dlg->Menu(), 0);
        // Relies on Exit being the last entry. No event loop runs before the count is read, so the
        // dialog must finish within the trigger itself.
        file->actions().last()->trigger();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    }

    void exitShortcutEndsTheWindow() {
        QSignalSpy finished(m_dlg.get(), &QDialog::finished);
        // Qt matches a window's shortcuts only while that window is active, so the key must wait
        // for activation.
        m_dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
        QTest::keyClick(m_dlg->GetDlgItem(1009), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(finished.count(), 1);
    }

    // The list messages and graph notices are taken by the window, answered
    // with 0, and leave it running.
    void ownMessagesAreAnswered() {
        // Nothing is loaded, so neither 5 nor -1 names a list entry, and the path does not exist.
        // The events can live on the stack because sendEvent delivers them at once and takes no
        // ownership, which also lets the results be read afterwards.
        AppendFileMessage append("/no/such/file.kvx");
        FileIndexMessage remove(kRemoveFileMessage, 5);
        FileIndexMessage open(kOpenFileMessage, -1);
        GraphNotifyMessage notify(0);
        // A bare QEvent carries nothing but its type, so the window must answer this one without
        // relying on the fields of a derived message.
        QEvent plainNotify(kGraphNotifyMessage);
        for (QEvent* message :
             std::initializer_list<QEvent*>{&append, &remove, &open, &notify, &plainNotify})
            QVERIFY(QCoreApplication::sendEvent(m_dlg.get(), message));
        QCOMPARE(append.result, 0L);
        QCOMPARE(open.result, 0L);
        QVERIFY(m_dlg->isVisible());
    }

  private:
    std::unique_ptr<CKorvoMediaPlayerDlg> m_dlg;
};

QTEST_MAIN(RoutingTest)
#include "routing_test.moc"
