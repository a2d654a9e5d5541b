#include "player/app/handover_protocol.h"

namespace korvo::app {
namespace {

// Far more than any file manager passes at once; a peer that sends more is
// not a second copy of the player.
constexpr qsizetype kMaxMessageBytes = 1 << 20;
constexpr qsizetype kMaxPaths = 4096;

}  // namespace

QByteArray EncodeHandover(const QStringList& paths) {
    QByteArray message;
    for (const QString& path : paths) {
        message += path.toUtf8();
        message += '\0';
    }
    message += '\0';
    return message;
}

HandoverParse DecodeHandover(const QByteArray& bytes, QStringList* paths) {
    paths->clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf('\0', start);
        if (end < 0) break;
        if (end == start)
            return paths->isEmpty() ? HandoverParse::Refused : HandoverParse::Complete;
        const QByteArray path = bytes.mid(start, end - start);
        if (path[0] != '/' || paths->size() == kMaxPaths) return HandoverParse::Refused;
        paths->append(QString::fromUtf8(path));
        start = end + 1;
    }
    paths->clear();
    return bytes.size() > kMaxMessageBytes ? HandoverParse::Refused : HandoverParse::Incomplete;
}

}  // namespace korvo::app
