#include "reference_frames.h"

#include <QProcess>
#include <QWidget>
#include <cstdlib>

QImage ReferenceFrame(const QString& path, int index, const QSize& size,
                      const QString& filters) {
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
    image.loadFromData(ffmpeg.readAllStandardOutput(), "PPM");
    return image.convertToFormat(QImage::Format_RGB888);
}

double MeanDifference(const QImage& a, const QImage& b) {
    if (a.isNull() || a.size() != b.size()) return 255.0;
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i) sum += std::abs(p[i] - q[i]);
    }
    return sum / (3.0 * x.width() * x.height());
}

QWidget* VideoWindowIn(const QWidget* pane) {
    if (pane == nullptr) return nullptr;
    for (QWidget* child : pane->findChildren<QWidget*>())
        if (!child->isHidden()) return child;
    return nullptr;
}
