/*
 * Sends each page to the opener that was installed, or to the desktop's URL handler while the one
 * shared slot is empty.
 */
#include "player/playback/graph/url_opener.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace korvo::playback {
namespace {

UrlOpener& Installed() {
    static UrlOpener opener;
    return opener;
}

}  // namespace

void OpenUrl(const std::string& url) {
    if (Installed()) {
        Installed()(url);
        return;
    }
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

UrlOpener SetUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(Installed());
    // A moved-from std::function has no specified content, so the slot is refilled at once.
    Installed() = std::move(opener);
    return previous;
}

}  // namespace korvo::playback
