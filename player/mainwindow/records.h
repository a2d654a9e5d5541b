// The records the main window keeps for its file list and its open
// recording.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDXGraph;

// One entry of the file list.
struct FileEntry {
    int slot = -1;     // index in m_recordings while this file's recording is open
    std::string path;  // as the user chose or dropped it
};

// One open recording. It owns its graphs; the closing routines tear each one
// down before the record goes, and whatever is still here on destruction is
// torn down then, so no pipeline outlives its record.
struct Recording {
    Recording();
    ~Recording();
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    bool singleView = false;
    std::uint8_t channelMask = 0;
    std::vector<std::unique_ptr<CDXGraph>> graphs;  // in the order the channel files were found
    std::unique_ptr<CDXGraph> audioGraph;
};
