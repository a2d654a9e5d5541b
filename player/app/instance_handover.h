// One window for many files. The first copy of the player holds the
// instance lock and, once its window shows, listens for the files of later
// copies; a later copy hands its files over and ends, and with no files it
// ends silently.
#pragma once

#include <QStringList>
#include <string>

class CKorvoMediaPlayerDlg;

namespace korvo::app {

// True when this process is the first copy and runs the window. Otherwise
// the files went to the running copy (or there were none) and the process
// ends. A copy that is just ending or starting is waited for, so that no
// file is lost.
bool BecomeFirstCopy(const std::string& guardName, const QStringList& files);

// From the moment `dlg` shows, files handed over are appended to its file
// list and the first of them opened, as dropped files are.
void ReceiveFilesWhenShown(CKorvoMediaPlayerDlg* dlg, const std::string& guardName);

// Appends `paths` to the window's list and opens the first of them, at
// once or, while the window opens another recording, right after it.
void DeliverFiles(CKorvoMediaPlayerDlg* dlg, const QStringList& paths);

}  // namespace korvo::app
