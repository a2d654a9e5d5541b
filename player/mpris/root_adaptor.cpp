#include "player/mpris/root_adaptor.h"

#include <QTimer>

#include "player/mainwindow/korvo_media_player_dlg.h"

namespace korvo::mpris {

RootAdaptor::RootAdaptor(QObject* parent, CKorvoMediaPlayerDlg& dlg)
    : QDBusAbstractAdaptor(parent), m_dlg(dlg) {}

QString RootAdaptor::Identity() const {
    return QStringLiteral("KorvoMediaPlayer");
}

// packaging/KorvoMediaPlayer.desktop
QString RootAdaptor::DesktopEntry() const {
    return QStringLiteral("KorvoMediaPlayer");
}

QStringList RootAdaptor::SupportedUriSchemes() const {
    return {QStringLiteral("file")};
}

// The types packaging/korvo-kvx.xml declares.
QStringList RootAdaptor::SupportedMimeTypes() const {
    return {QStringLiteral("video/x-korvo-kvx"), QStringLiteral("video/x-ms-asf")};
}

void RootAdaptor::Raise() {
    if (m_dlg.isMinimized()) m_dlg.showNormal();
    m_dlg.raise();
    m_dlg.activateWindow();
}

// The window ends once the call's answer has gone out: the caller hears
// that it was taken, and the window's Exit removes the split folders.
void RootAdaptor::Quit() {
    CKorvoMediaPlayerDlg* dlg = &m_dlg;
    QTimer::singleShot(0, dlg, [dlg] { dlg->Remote(CKorvoMediaPlayerDlg::RemoteCommand::Exit); });
}

}  // namespace korvo::mpris
