// What an evidence export is to write, as the window sees it when the user
// asks for one: the recording, the range on its clock, and each shown
// channel with the span of its file to cut and its graph for the still.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/playback/export/mosaic_request.h"

class ChannelGraph;

namespace korvo::session {

struct EvidenceChannel {
    int channel = 0;           // 0..3
    std::string channelFile;   // the split's file of the channel
    std::int64_t startMs = 0;  // the span to cut, in the file's time
    std::int64_t endMs = 0;
    ChannelGraph* graph = nullptr;  // borrowed from the open recording
};

struct EvidencePlan {
    // The folder the package goes into (it must not exist yet) and the
    // recording it is made of.
    std::string folder;
    std::string sourcePath;
    // Where the graphs write their pictures before they are turned (the
    // recording's split folder): a picture that comes late, after a
    // cancel, must not land in the package's folder.
    std::string scratchFolder;
    // The range on the recording's clock, and as the window shows it.
    double startSeconds = 0.0;
    double endSeconds = 0.0;
    std::string startShown;
    std::string endShown;
    std::string programName;
    std::string programVersion;
    std::vector<EvidenceChannel> channels;
    // The view over the range as "Export view" writes it (its target is
    // set in the package's folder).
    korvo::playback::MosaicRequest view;
};

}  // namespace korvo::session
