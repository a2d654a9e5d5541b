// Result codes of the thumbnailer. Reading the recording answers with the
// splitter's codes (kvx_result.h); these are the thumbnailer's own, below
// them, and every function answers with one or the other.
#pragma once

#include <string>

namespace korvo::thumbnailer {

enum : int {
    kThumbCutShort = -9200,          // the file ends before the packets its header declares
    kThumbUnfinishedHeader = -9201,  // the header declares no packets (never finished)
    kThumbNoPicture = -9202,         // no channel holds a key picture
    kThumbDecodeFailed = -9203,      // the decoder gave no picture for a key picture
    kThumbWriteFailed = -9204,       // the PNG could not be written or moved in place
    kThumbBadIndex = -9205,          // an index entry names a packet the file does not hold
};

// One line saying why, for standard error: the splitter's code name or the
// thumbnailer's own reason.
std::string ResultReason(int code);

}  // namespace korvo::thumbnailer
