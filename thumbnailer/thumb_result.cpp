/*
 * Turns a result code into one line of text, with fixed sentences for the thumbnailer's own codes
 * and for a file that cannot be opened.
 */
#include "thumbnailer/thumb_result.h"

#include "splitter/read/kvx_result.h"

namespace korvo::thumbnailer {

std::string ResultReason(int code) {
    switch (code) {
        case kThumbCutShort:
            return "the recording is cut short: it ends before the packets its header declares";
        case kThumbUnfinishedHeader:
            return "the recording's header was never finished (it declares no packets)";
        case kThumbNoPicture:
            return "no channel of the recording holds a key picture";
        case kThumbDecodeFailed:
            return "the MPEG-4 decoder gave no picture for a key picture";
        case kThumbWriteFailed:
            return "the PNG file could not be written";
        case kThumbBadIndex:
            return "the recording's index names a packet the file does not hold";
        case KVX_ERROR_FAIL_OPEN_FILE:
            return "the file cannot be opened";
        // Any code without a case lands here, even KVX_SUCCESS, so a new thumbnailer code needs
        // its own case to avoid being reported as an unreadable recording.
        default:
            return std::string("not a readable recording (") + kvx_result_name(code) + ")";
    }
}

}  // namespace korvo::thumbnailer
