/*
 * Reduces a URI from outside to a local path, and leaves the path unset for a foreign scheme or
 * host.
 */
#include "player/mpris/local_uri.h"

#include <QUrl>

namespace korvo::mpris {

bool LocalPathOfUri(const QString& uri, QString& path) {
    if (uri.startsWith(QLatin1Char('/'))) {
        path = uri;
        return true;
    }
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) return false;
    const QString host = url.host();
    if (!host.isEmpty() && host != QStringLiteral("localhost")) return false;
    // toLocalFile keeps a host as a network share's name.
    path = host.isEmpty() ? url.toLocalFile() : url.path(QUrl::FullyDecoded);
    return !path.isEmpty();
}

}  // namespace korvo::mpris
