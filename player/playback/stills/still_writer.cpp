/*
 * Turns a tapped frame into a BMP image and stores it, as it is or re-encoded as JPEG. Making the
 * picture and storing it are separate steps, so the frame's bytes are needed only for the first;
 * WriteStill runs both in a row. The outcome tells a frame that gave no picture from a picture
 * that could not be stored.
 */
#include "player/playback/stills/still_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QSaveFile>
#include <vector>

#include "player/playback/stills/pic_conver.h"
#include "player/playback/stills/still_picture.h"

namespace korvo::playback {
namespace {

bool MakePicture(const GrabMediaType& type, const std::uint8_t* frame, std::size_t length,
                 std::vector<std::uint8_t>& bmp) {
    int width = 0;
    int height = 0;
    if (!GrabFrameSize(type, width, height)) return false;
    std::vector<std::uint8_t> picture;
    bool converted = false;
    // Another subtype, such as the GUID_NULL recorded for unsupported layouts, leaves `converted`
    // false and gives no picture.
    if (type.subtype == MEDIASUBTYPE_YUY2) {
        converted = ConvertYuy2(frame, length, width, height, picture);
    } else if (type.subtype == MEDIASUBTYPE_YV12) {
        converted = ConvertYv12(frame, length, width, height, picture);
    }
    if (!converted) return false;
    bmp = MakeBmpFile(width, height, picture);
    return !bmp.empty();
}

// Written to a temporary file that replaces the target only when complete.
bool WriteFile(const std::string& path, const QByteArray& bytes, std::string& error) {
    QSaveFile file(QString::fromStdString(path));
    // The steps run in order and stop at the first failure; a short write counts as one. Only
    // commit puts the new file in the target's place, so until then an existing file there keeps
    // its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString().toStdString();
        file.cancelWriting();
        return false;
    }
    return true;
}

}  // namespace

StillOutcome WriteStill(const GrabMediaType& type, const std::uint8_t* frame, std::size_t length,
                        const StillRequest& request, std::string& error) {
    std::vector<std::uint8_t> bmp;
    // `error` is left untouched here; it is filled only when storing fails.
    if (!MakePicture(type, frame, length, bmp)) return StillOutcome::NoPicture;
    return StoreStill(std::move(bmp), request, error);
}

bool MakeStillPicture(const GrabMediaType& type, const std::uint8_t* frame, std::size_t length,
                      std::vector<std::uint8_t>& bmp) {
    return MakePicture(type, frame, length, bmp);
}

StillOutcome StoreStill(std::vector<std::uint8_t> bmp, const StillRequest& request,
                        std::string& error) {
    // The bytes are copied, so `bytes` can later be replaced by the JPEG.
    QByteArray bytes(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size()));
    if (request.jpeg) {
        QByteArray jpeg;
        if (!CPicConver().Convert(bytes, jpeg, QStringLiteral("jpeg"))) {
            error = "the picture could not be encoded as JPEG";
            return StillOutcome::Failed;
        }
        bytes = std::move(jpeg);
    }
    return WriteFile(request.path, bytes, error) ? StillOutcome::Written : StillOutcome::Failed;
}

}  // namespace korvo::playback

namespace korvo::playback {

void DiscardStillPlaceholder(const std::string& path) {
    struct stat info {};
    // Only an empty regular file is removed. lstat does not follow symbolic links, so a link at
    // this path is left alone, as is a file that already has content.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) {
        ::unlink(path.c_str());
    }
}

}  // namespace korvo::playback
