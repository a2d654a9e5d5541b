// org.mpris.MediaPlayer2: the player as an application (raise it, end it,
// what it is called and what it opens).
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

// Exports the application-level bus interface: constant facts about the player plus two slots that
// act on the window. Qt reads the properties through the getters named in the macros, so the two
// must stay in step.
class CKorvoMediaPlayerDlg;

namespace korvo::mpris {

class RootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

  public:
    // The parent is the object registered on the bus and owns this adaptor.
    RootAdaptor(QObject* parent, CKorvoMediaPlayerDlg& dlg);

    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    // Tells clients not to look for the separate TrackList interface.
    bool HasTrackList() const { return false; }
    QString Identity() const;
    QString DesktopEntry() const;
    QStringList SupportedUriSchemes() const;
    QStringList SupportedMimeTypes() const;

  public slots:
    void Raise();
    void Quit();

  private:
    // A reference, so the window must outlive calls to Raise and Quit.
    CKorvoMediaPlayerDlg& m_dlg;
};

}  // namespace korvo::mpris
