/*
 * Keeps the entries and two indices into them, the current and the selected one, valid as the list
 * changes. It only does the bookkeeping: closing an open recording is left to the caller.
 */
#include "player/session/file_list.h"

namespace korvo::session {

void FileList::Rebuild(const std::vector<std::string>& paths) {
    m_fileList.clear();
    for (const std::string& path : paths) m_fileList.push_back(FileEntry{-1, path});
    m_currentFile = -1;
    m_selected = -1;
}

void FileList::Append(const std::string& path) {
    m_fileList.push_back(FileEntry{-1, path});
    m_selected = Count() - 1;
}

void FileList::Remove(int index) {
    if (!Has(index)) return;
    // Entries behind the removed one move up: with 3 current, removing 1 makes it 2, still the
    // same recording.
    if (index == m_currentFile) m_currentFile = -1;
    else if (m_currentFile > index) --m_currentFile;
    m_fileList.erase(m_fileList.begin() + index);
    m_selected = m_currentFile;
}

void FileList::Clear() {
    m_fileList.clear();
    m_currentFile = -1;
    m_selected = -1;
}

void FileList::MarkAllClosed() {
    for (FileEntry& entry : m_fileList) entry.slot = -1;
}

}  // namespace korvo::session
