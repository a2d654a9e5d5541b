// What a second copy of the player sends the running one: the paths of the
// files it was started with, nothing else. Each path is an absolute path
// followed by a NUL byte; an empty path (a second NUL) ends the list. The
// running copy answers one byte once it has taken them.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace korvo::app {

inline constexpr char kHandoverAccepted = '1';

QByteArray EncodeHandover(const QStringList& paths);

enum class HandoverParse {
    Incomplete,  // more bytes needed
    Complete,    // `paths` holds the list
    Refused,     // not a list of absolute paths, or too large: drop the peer
};

// Reads a whole message from `bytes`. Anything that is not an absolute path
// is refused rather than interpreted.
HandoverParse DecodeHandover(const QByteArray& bytes, QStringList* paths);

}  // namespace korvo::app
