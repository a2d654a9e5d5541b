// org.mpris.MediaPlayer2.Player: the transport of the window. Every method
// goes through the window's own command; every property is read from the
// window's state when asked.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>
#include <functional>

// Declares the player interface as Qt sees it: the properties and public slots below become the
// bus interface once the parent object is registered. Reads come from the window, writes and slots
// turn into its commands, and StateBridge emits the Seeked signal when the time jumps. Names and
// argument types are therefore part of the protocol, and renaming one breaks clients.
class CKorvoMediaPlayerDlg;

namespace korvo::mpris {

class StateBridge;

// Puts files into the window's list and opens the first, as a drop does.
using OpenFiles = std::function<void(const QStringList& paths)>;

class PlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ MinimumRate)
    Q_PROPERTY(double MaximumRate READ MaximumRate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPlay)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)

  public:
    PlayerAdaptor(QObject* parent, CKorvoMediaPlayerDlg& dlg, StateBridge& bridge, OpenFiles open);

    QString PlaybackStatus() const;
    double Rate() const;
    void SetRate(double rate);
    QVariantMap Metadata() const;
    double Volume() const;
    void SetVolume(double volume);
    qlonglong Position() const;
    double MinimumRate() const;
    double MaximumRate() const;
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanPlay() const;
    bool CanSeek() const;
    // Constant, unlike the other Can properties, which follow the window's state.
    bool CanControl() const { return true; }

  public slots:
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    // Qt fills in the trailing message itself; callers on the bus pass just the URI. It is needed
    // to send an error reply.
    void OpenUri(const QString& uri, const QDBusMessage& message);

  signals:
    // Carries the new time in microseconds.
    void Seeked(qlonglong Position);

  private:
    void SeekToMicroseconds(qlonglong position);

    // Held by reference, so the window must outlive the calls made here.
    CKorvoMediaPlayerDlg& m_dlg;
    StateBridge& m_bridge;
    // May be empty; OpenUri then does nothing for a local file.
    OpenFiles m_open;
};

}  // namespace korvo::mpris
