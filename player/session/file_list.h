// The file list of the window: the recordings the user loaded, which one is
// open, and which one the window shows as selected. The numbers the window
// shows (the selected entry's 1-based number and the count) are read from
// here, never kept elsewhere. UI thread only.
#pragma once

#include <string>
#include <vector>

namespace korvo::session {

// One entry of the file list.
struct FileEntry {
    int slot = -1;     // 0 while this entry's recording is the open one, else -1
    std::string path;  // as the user chose or dropped it
};

class FileList {
  public:
    int Count() const { return static_cast<int>(m_fileList.size()); }
    bool Empty() const { return m_fileList.empty(); }
    bool Has(int index) const { return index >= 0 && index < Count(); }
    const FileEntry& At(int index) const { return m_fileList[static_cast<std::size_t>(index)]; }
    FileEntry& At(int index) { return m_fileList[static_cast<std::size_t>(index)]; }
    const std::vector<FileEntry>& Entries() const { return m_fileList; }

    // The entry whose recording is open (or was opened last); -1 for none.
    int Current() const { return m_currentFile; }
    void SetCurrent(int index) { m_currentFile = index; }
    // 1-based number of the selected entry (0: none) and the count, as the
    // window shows them.
    int Number() const { return m_selected + 1; }
    // The selected entry follows the current one, except right after an
    // append, which selects the new last entry.
    void SelectCurrent() { m_selected = m_currentFile; }

    // The entries become `paths`; nothing is current.
    void Rebuild(const std::vector<std::string>& paths);
    void Append(const std::string& path);
    // Removes entry `index`; the current entry keeps its place in the list
    // (the removed current entry leaves none current).
    void Remove(int index);
    void Clear();
    // Every entry is closed.
    void MarkAllClosed();

  private:
    std::vector<FileEntry> m_fileList;
    int m_currentFile = -1;
    int m_selected = -1;
};

}  // namespace korvo::session
