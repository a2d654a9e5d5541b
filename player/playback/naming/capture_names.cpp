#include "player/playback/naming/capture_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace korvo::playback {
namespace {

// More captures of one channel in one millisecond than this are not taken.
constexpr int kMaxCounter = 99;

std::tm LocalTime(CaptureClock::time_point when) {
    const std::time_t seconds = CaptureClock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

int MillisOf(CaptureClock::time_point when) {
    const auto sinceEpoch = when.time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    return static_cast<int>(((ms % 1000) + 1000) % 1000);
}

// Creates the file only when nothing of that name is there; EEXIST means
// try the next name, anything else that no name in this folder will do.
int CreateNew(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return errno;
    ::close(fd);
    return 0;
}

}  // namespace

std::string CaptureStamp(CaptureClock::time_point when) {
    const std::tm t = LocalTime(when);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string CaptureFileName(CaptureClock::time_point when, int channel,
                            const std::string& extension, int millis, int counter) {
    std::string name = CaptureStamp(when) + "_ch" + std::to_string(channel);
    if (millis >= 0) {
        char part[8];
        std::snprintf(part, sizeof part, "_%03d", millis % 1000);
        name += part;
        if (counter > 0) name += "_" + std::to_string(counter);
    }
    return name + extension;
}

bool ClaimCaptureFile(const std::string& folder, CaptureClock::time_point when, int channel,
                      const std::string& extension, std::string& path) {
    path.clear();
    if (folder.empty()) return false;
    const int millis = MillisOf(when);
    for (int attempt = -1; attempt <= kMaxCounter; ++attempt) {
        // The plain name first, then with the milliseconds, then counted.
        const std::string candidate =
            folder + CaptureFileName(when, channel, extension, attempt < 0 ? -1 : millis,
                                     attempt < 1 ? 0 : attempt + 1);
        const int error = CreateNew(candidate);
        if (error == 0) {
            path = candidate;
            return true;
        }
        if (error != EEXIST) {
            errno = error;
            return false;
        }
    }
    errno = EEXIST;
    return false;
}

std::string FolderOfPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace korvo::playback
