// The pane scaler's own pixel loops: keeping the nearest pixels of a
// packed RGB picture; a 4:2:0 picture (a 640x480 camera) halved in 2x2
// blocks and turned into BGRx in one pass, with the nearest pixels of the
// halved picture kept on the way (319x239 in a quad pane); and the same
// picture turned into BGRx at its own size with the same arithmetic, so
// that a pane and the enlarged picture show the same colours.
#pragma once

#include <gst/video/video.h>

#include <vector>

namespace korvo::playback {

// Source columns [from, from + length) go to [to, to + length).
struct PixelRun {
    int from;
    int to;
    int length;
};

// The nearest source row of each row out and the runs of nearest source
// columns, for a picture of `fromWidth` x `fromHeight` made
// `toWidth` x `toHeight`.
struct NearestPick {
    std::vector<int> rows;
    std::vector<PixelRun> columns;
};
NearestPick PickNearest(int fromWidth, int fromHeight, int toWidth, int toHeight);

// Copies the picked pixels of a one-plane picture (BGRx and the like).
void CopyPicked(const NearestPick& pick, const GstVideoFrame* from, GstVideoFrame* to);

// Whether HalveIntoBgrx can make `out` from `in`: I420 or YV12 with the
// BT.601 matrix in the limited range, into BGRx at no more than half the
// size (the pick is then made against the halved size).
bool CanHalveIntoBgrx(const GstVideoInfo& in, const GstVideoInfo& out);

// Each pixel out is the picked pixel of the halved picture: the mean of a
// 2x2 block of luma with the block's own colour sample, in BGRx.
void HalveIntoBgrx(const NearestPick& pick, const GstVideoFrame* in, GstVideoFrame* out);

// The same colours at the decoded size: each colour sample under its 2x2
// block of luma. For I420 or YV12 as above, into BGRx of the same size.
bool CanConvertIntoBgrx(const GstVideoInfo& in, const GstVideoInfo& out);
void ConvertIntoBgrx(const GstVideoFrame* in, GstVideoFrame* out);

}  // namespace korvo::playback
