// Where a file's pictures and sound go in the mosaic's time: the output
// counts from the range's start (0) to its length; a file's time t lies at
// t + offset there, offset being where the file begins on the recording's
// clock less the range's start. Pure arithmetic on nanoseconds, used by
// the export's pad probes on the streaming threads.
#pragma once

#include <gst/gst.h>

namespace korvo::playback {

struct OutputSpan {
    GstClockTimeDiff offset = 0;  // output time = file time + offset
    GstClockTime length = 0;      // the range's length
    // The output's frame rate for pictures (0: sound, no frames). An output
    // frame shows what is there at its own start time, so a picture is
    // placed from the first output frame at or after its time: one that
    // falls between two output frames is not shown a frame early.
    int rateNum = 0;
    int rateDen = 1;
};

// The span of a file that begins `fileStart` seconds after the recording's
// start, for the range [in, out) of recording time.
OutputSpan SpanOfFile(double fileStart, double in, double out);

enum class Placement {
    Before,  // ends at or before the output's start: dropped
    Inside,  // overlaps the output: kept, cut to it
    After,   // begins at or after the output's end: the file is done
};

// Places a buffer of `duration` at file time `pts`; for Inside, `outPts`
// and `outDuration` are its share of the output (a picture held from
// before the range shows from 0, one running past its end stops there),
// on the output's frames when it has a rate. A picture that no output
// frame would show is Before.
Placement Place(const OutputSpan& span, GstClockTime pts, GstClockTime duration,
                GstClockTime& outPts, GstClockTime& outDuration);

// The file time before which a file's data cannot reach the output (its
// length past the range's end), for stopping a file early.
GstClockTimeDiff FileEnd(const OutputSpan& span);

}  // namespace korvo::playback
