// Menu 132 and its one pop-up, "File". Every command item carries its
// command identifier as data, so a chosen item comes back to the window as
// an ordinary command.
#pragma once

#include <QAction>
#include <QMenu>

namespace korvo::mainwindow {

inline constexpr int kCmdExit = 32771;
inline constexpr int kCmdLoadFile = 32772;
inline constexpr int kCmdCloseFile = 32773;
inline constexpr int kCmdCloseAllFiles = 32776;
// Still pictures of the selected channels, and of every shown channel at
// one playback time.
inline constexpr int kCmdSaveBmp = 1035;
inline constexpr int kCmdSaveJpeg = 1036;
inline constexpr int kCmdSnapshotAll = 32790;
// Export of the selected channels to AVI files.
inline constexpr int kCmdExportAvi = 1031;
// The range marked on the trackbar, of the selected channels, as AVI files.
inline constexpr int kCmdExportRange = 32791;
// To the start of the next / previous stretch of activity in a shown
// channel (keys Ctrl+Right, Ctrl+Left, handled by the window).
inline constexpr int kCmdNextActivity = 32810;
inline constexpr int kCmdPreviousActivity = 32811;
// The quad view of the marked range (or the whole recording) as one MP4 file.
inline constexpr int kCmdExportView = 32795;
// The range (or the whole recording) as a verifiable evidence package.
inline constexpr int kCmdExportEvidence = 32797;
// Items of the "File List" and "Audio Device" sub-menus.
inline constexpr int kCmdFileListFirst = 1640;
inline constexpr int kCmdFileListLast = 1650;
inline constexpr int kCmdAudioDeviceFirst = 1740;
inline constexpr int kCmdAudioDeviceLast = 1750;
// Items of the "Recent Files" sub-menu and its "Clear".
inline constexpr int kCmdRecentFileFirst = 32820;
inline constexpr int kCmdRecentFileLast = 32829;
inline constexpr int kCmdClearRecentFiles = 32830;
inline constexpr const char* kRecentFilesMenu = "Recent Files";

// Builds menu 132, owned by `owner`. It is never shown itself: its first
// action opens the "File" pop-up.
QMenu* LoadMenu132(QWidget* owner);

// The pop-up at `position` of `menu`, or null.
QMenu* GetSubMenu(const QMenu* menu, int position);

// The command identifier of an item; 0 for separators, sub-menus and
// placeholders.
int CommandOf(const QAction* action);

}  // namespace korvo::mainwindow
