// A main window for one test: its own home folders (so the temporary root can
// be looked at on disk), a file dialog that answers with the test's files,
// recorded message boxes, and the window's controls read the way a user
// reads them.
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "message_recorder.h"
#include "player/mainwindow/korvo_media_player_dlg.h"

class QPointF;
class QSlider;
class QWidget;

// A recording made by make_recordings.sh.
std::string RecordingFile(const std::string& name);

// A copy of `source` in `folder` under `name`; "" on failure.
std::string CopyInto(const QTemporaryDir& folder, const std::string& source,
                     const std::string& name);

// `notches` turns of the mouse wheel over `window` at `at` (negative:
// towards the user).
void Wheel(QWidget* window, const QPointF& at, int notches);

// SHA-256 of a file's bytes (hex), empty when it cannot be read.
QByteArray Checksum(const std::string& path);

class WindowHarness {
  public:
    // Real graphs unless `graphs` says otherwise. The home folders are set
    // before the window exists; `configHome`, when given, is the
    // configuration folder instead of a new one (a restart of the player).
    explicit WindowHarness(GraphFactory graphs = MakeChannelGraph,
                           const QString& configHome = QString());
    ~WindowHarness();
    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    bool valid() const { return m_home.isValid() && m_created; }
    CKorvoMediaPlayerDlg& dlg() { return *m_dlg; }
    QWidget* Item(int id) const { return m_dlg->GetDlgItem(id); }

    // The Load button with the file dialog answering `paths`.
    void Load(const std::vector<std::string>& paths);
    // Files dropped on the window.
    void Drop(const std::vector<std::string>& paths);
    // A click on a button or check box (nothing when it is disabled).
    void Click(int id);
    // The File menu's item for `command`.
    void Menu(int command);

    QString Text(int id) const;  // a static's text
    bool Checked(int id) const;
    bool Enabled(int id) const;
    bool Shown(int id) const;  // not hidden
    QSlider* Trackbar() const;
    // Clicks the activity strips over the trackbar at `share` of the
    // handle's travel (a seek there); returns the x clicked.
    int ClickTimeline(double share);
    int TrackbarValue() const;
    QStringList ComboItems() const;
    int ComboSelection() const;

    // The temporary root and the split folders in it (names).
    QString TempRoot() const;
    QStringList SplitFolders() const;

    MessageRecorder messages;

  private:
    QTemporaryDir m_home;
    std::unique_ptr<CKorvoMediaPlayerDlg> m_dlg;
    bool m_created = false;
};
