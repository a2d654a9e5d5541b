/*
 * Decodes an in-memory image and encodes it again as the requested type, looking the writer up by
 * MIME type, so "jpeg" is searched for as "image/jpeg".
 */
#include "player/playback/stills/pic_conver.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

bool CPicConver::Convert(const QByteArray& input, QByteArray& output, const QString& format) {
    output.clear();
    QImage image;
    if (!image.loadFromData(input)) return false;
    const QByteArray mimeType = "image/" + format.toLatin1();
    if (!QImageWriter::supportedMimeTypes().contains(mimeType)) return false;
    const QList<QByteArray> writers = QImageWriter::imageFormatsForMimeType(mimeType);
    if (writers.isEmpty()) return false;
    QBuffer stream(&output);
    if (!stream.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&stream, writers.first());
    if (!writer.write(image)) {
        // The buffer writes straight into `output`, so a failed encode may have left partial bytes
        // there.
        stream.close();
        output.clear();
        return false;
    }
    return true;
}
