// A recording's thumbnail: for each channel present, its first key picture
// after a tenth of the channel's span, decoded, turned as the user's
// Rotate.ini says and placed in the 2x2 mosaic, fitted to `size` x `size`.
#pragma once

#include <QImage>

namespace korvo::thumbnailer {

// KVX_SUCCESS with `mosaic` filled, or a negative code (thumb_result.h or
// the splitter's) saying why the recording gives none. GStreamer must have
// been initialised.
int MakeThumbnail(const char* recording, int size, QImage* mosaic);

}  // namespace korvo::thumbnailer
