// Writing the thumbnail: a PNG under a temporary name beside the output,
// renamed over it once whole, so that no reader ever sees half a file.
#pragma once

#include <QImage>
#include <string>

namespace korvo::thumbnailer {

// KVX_SUCCESS, or kThumbWriteFailed with nothing left behind.
int WritePng(const QImage& image, const std::string& output);

}  // namespace korvo::thumbnailer
