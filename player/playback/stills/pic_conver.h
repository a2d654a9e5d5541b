// Re-encodes an image held in memory into another image type through Qt's
// image readers and writers: a still's BMP becomes its JPEG.
#pragma once

#include <QByteArray>
#include <QString>

class CPicConver {
  public:
    virtual ~CPicConver() = default;

    // Reads `input` as any image type Qt reads and writes it to `output` as
    // the type "image/" + `format` (case as given), at the writer's default
    // quality. False, with `output` empty, when the input is no image, no
    // writer has that type or the encoding fails.
    bool Convert(const QByteArray& input, QByteArray& output, const QString& format);
};
