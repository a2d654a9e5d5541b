// Opens a web page in the user's browser. Tests replace the opener so that
// no browser starts.
#pragma once

#include <functional>
#include <string>

namespace korvo::playback {

using UrlOpener = std::function<void(const std::string& url)>;

void OpenUrl(const std::string& url);
// Installs `opener` (empty restores the desktop's) and returns the previous.
UrlOpener SetUrlOpener(UrlOpener opener);

}  // namespace korvo::playback
