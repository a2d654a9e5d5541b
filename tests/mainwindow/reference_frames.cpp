/*
 * Runs ffmpeg as a child process, reads the PPM pictures it writes to standard output into RGB
 * images, and measures how far two pictures are apart. A decode that fails gives a null image or
 * an empty list, which callers have to expect.
 */
#include "reference_frames.h"

#include <QProcess>
#include <QWidget>
#include <cstdlib>

QImage ReferenceFrame(const QString& path, int index, const QSize& size,
                      const QString& filters) {
    // The backslash keeps ffmpeg from reading the comma inside eq() as the end of the filter.
    // Frame 0 at 320x240 with "transpose=clock," gives
    // select=eq(n\,0),transpose=clock,scale=320:240:flags=neighbor.
    const QString chain = QString("select=eq(n\\,%1),%2scale=%3:%4:flags=neighbor")
                              .arg(index)
                              .arg(filters)
                              .arg(size.width())
                              .arg(size.height());
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-vf", chain, "-frames:v", "1",
                            "-f", "image2pipe", "-vcodec", "ppm", "-"});
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) return {};
    QImage image;
    // With no picture in the output, as for an index past the end, loading fails and the image
    // stays null.
    image.loadFromData(ffmpeg.readAllStandardOutput(), "PPM");
    return image.convertToFormat(QImage::Format_RGB888);
}

QList<QImage> AllFrames(const QString& path, const QString& filter) {
    QStringList arguments = {"-v", "error", "-nostdin", "-i", path};
    if (!filter.isEmpty()) arguments << "-vf" << filter;
    arguments << "-f"
              << "image2pipe"
              << "-vcodec"
              << "ppm"
              << "-";
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", arguments);
    QList<QImage> frames;
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return frames;
    const QByteArray all = ffmpeg.readAllStandardOutput();
    // Each picture is "P6\nW H\n255\n" and its bytes.
    for (qsizetype at = 0; at < all.size();) {
        // 32 bytes cover the short header; newlines among the pixel bytes only add items after the
        // third.
        const QList<QByteArray> head = all.mid(at, 32).split('\n');
        if (head.size() < 4) break;
        const QList<QByteArray> dims = head[1].split(' ');
        if (dims.size() < 2) break;
        // The 3 counts the newlines that split() removed. For 320x240 the header is 2 + 7 + 3 + 3
        // = 15 bytes and the pixels 230400, so the next picture starts 230415 further on.
        const qsizetype header = head[0].size() + head[1].size() + head[2].size() + 3;
        const qsizetype bytes = dims[0].toLongLong() * dims[1].toLongLong() * 3;
        QImage image;
        image.loadFromData(all.mid(at, header + bytes), "PPM");
        frames << image.convertToFormat(QImage::Format_RGB888);
        at += header + bytes;
    }
    return frames;
}

QList<QImage> AllFrames(const QString& path, const QSize& size) {
    if (size.isEmpty()) return AllFrames(path);
    return AllFrames(path,
                     QString("scale=%1:%2:flags=neighbor").arg(size.width()).arg(size.height()));
}

double MeanDifference(const QImage& a, const QImage& b) {
    // A null picture counts as wholly different, so a failed decode cannot pass for a match.
    if (a.isNull() || a.size() != b.size()) return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        // Rows are padded to four bytes, so only width * 3 bytes are compared: 30 of 32 for a
        // width of 10.
        for (int i = 0; i < x.width() * 3; ++i) sum += std::abs(p[i] - q[i]);
    }
    return sum / (3.0 * x.width() * x.height());
}

QWidget* VideoWindowIn(const QWidget* pane) {
    if (pane == nullptr) return nullptr;
    // The search covers nested children too. isHidden() asks about the child itself, so an
    // ancestor that is not shown does not rule it out.
    for (QWidget* child : pane->findChildren<QWidget*>())
        if (!child->isHidden()) return child;
    return nullptr;
}
