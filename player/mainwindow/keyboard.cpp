// Keys of the window beyond its menu's, and the double-click enlargement of
// one quad pane: what users of players reach for without a mouse.
#include <QAction>
#include <QKeySequence>
#include <QSlider>

#include "player/mainwindow/control_ids.h"
#include "player/mainwindow/korvo_media_player_dlg.h"

using namespace korvo::mainwindow;

namespace {

// Binds keys to the window's handlers through one shared wrapper, which drops a key while m_busy
// is set and refreshes the controls after each handler. Relative seeks add an offset to the shown
// time and go through the session. Enlargement is a toggle held in m_enlarged: -1 means the four
// panes, otherwise the channel in the large pane.
constexpr double kShortStep = 5.0;
constexpr double kLongStep = 60.0;

}  // namespace

void CKorvoMediaPlayerDlg::CreateShortcuts() {
    auto add = [this](const QKeySequence& key, auto handler) {
        auto* action = new QAction(this);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        // The handler is captured by copy because the parameter is gone once add returns, long
        // before a key is pressed.
        connect(action, &QAction::triggered, this, [this, handler] {
            if (m_busy) return;
            handler();
            ShowSessionState();
        });
        // Being a child of the window is not enough: a shortcut fires only for an action that has
        // been added to a widget.
        addAction(action);
    };
    add(Qt::Key_Space, [this] { OnPlayPauseKey(); });
    add(Qt::Key_Left, [this] { SeekBy(-kShortStep); });
    add(Qt::Key_Right, [this] { SeekBy(kShortStep); });
    add(Qt::Key_Down, [this] { SeekBy(-kLongStep); });
    add(Qt::Key_Up, [this] { SeekBy(kLongStep); });
    // Far enough back to fall before the start from any position: at 90 s the target is
    // -999999910.
    add(Qt::Key_Home, [this] { SeekBy(-1e9); });
    add(Qt::CTRL | Qt::Key_Right, [this] { JumpToActivity(true); });
    add(Qt::CTRL | Qt::Key_Left, [this] { JumpToActivity(false); });
    add(Qt::Key_M, [this] { OnMute(); });
    add(Qt::Key_PageUp, [this] { OnPrev(); });
    add(Qt::Key_PageDown, [this] { OnNext(); });
    add(Qt::Key_F, [this] { ToggleFullScreen(); });
    add(Qt::Key_R, [this] { OnRotateRight(); });
    add(Qt::SHIFT | Qt::Key_R, [this] { OnRotateLeft(); });
    add(Qt::Key_S, [this] { OnSaveJpeg(); });
    add(Qt::SHIFT | Qt::Key_S, [this] { OnSaveBmp(); });
    add(Qt::Key_I, [this] { MarkRangeStart(); });
    add(Qt::Key_O, [this] { MarkRangeEnd(); });
    add(Qt::Key_BracketLeft, [this] { ChangeSpeed(-1); });
    add(Qt::Key_BracketRight, [this] { ChangeSpeed(1); });
    add(Qt::Key_Backspace, [this] { ResetSpeed(); });
    add(Qt::Key_Period, [this] { StepFrame(true); });
    add(Qt::Key_Comma, [this] { StepFrame(false); });
    add(Qt::Key_0, [this] { ResetZoomUnderCursor(); });
}

void CKorvoMediaPlayerDlg::OnPlayPauseKey() {
    if (Shown().Running() != 0) OnPause();
    else OnPlay();
}

void CKorvoMediaPlayerDlg::SeekBy(double seconds) {
    // Nothing is clamped here: Left at 3 s passes -2 on to SeekAlong.
    m_session->SeekAlong(static_cast<double>(Shown().CurTime()) + seconds);
}

void CKorvoMediaPlayerDlg::ToggleFullScreen() {
    if (isFullScreen()) showNormal();
    else showFullScreen();
}

// Enlarges quad channel `channel` into the large pane, or (any channel, or
// -1 from the large pane) returns to the four panes.
void CKorvoMediaPlayerDlg::ToggleEnlarged(int channel) {
    QWidget* large = GetDlgItem(kIdcSinglePane);
    if (m_enlarged >= 0) {
        m_enlarged = -1;
        large->hide();
        for (int i = 0; i < korvo::session::kChannels; ++i) {
            GetDlgItem(kIdcFirstPaneLabel + i)->show();
            GetDlgItem(QuadPane(i))->show();
        }
        // The enlarged channel's picture was fitted to the large pane, so pictures are fitted to
        // their quad panes again.
        Shown().ForEachShown(
            [&](int shown, ChannelGraph& graph) { graph.FitVideoToPane(PaneOf(shown, false)); });
        return;
    }
    // With m_enlarged at -1, a large pane that is not hidden is in use otherwise, so it is left
    // alone.
    if (channel < 0 || !large->isHidden()) return;
    ChannelGraph* graph = Shown().GraphOf(channel);
    // Checked before any pane is hidden, so a refusal leaves the layout as it was.
    if (!Shown().Checked(channel) || graph == nullptr) return;
    m_enlarged = channel;
    for (int i = 0; i < korvo::session::kChannels; ++i) {
        GetDlgItem(kIdcFirstPaneLabel + i)->hide();
        GetDlgItem(QuadPane(i))->hide();
    }
    large->show();
    graph->FitVideoToPane(large);
}
