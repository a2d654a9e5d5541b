/*
 * WritePng picks the temporary name and removes it on failure, while WriteTo owns the descriptor
 * and reports success only after flushing and closing, so the rename can come last.
 */
#include "thumbnailer/png_write.h"

#include <unistd.h>

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "splitter/read/kvx_result.h"
#include "thumbnailer/thumb_result.h"

namespace korvo::thumbnailer {

namespace {

// Writes through the descriptor mkstemp made, which QFile closes.
bool WriteTo(int fd, const QImage& image) {
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        close(fd);
        return false;
    }
    const bool saved = image.save(&file, "PNG");
    const bool flushed = file.flush();
    file.close();
    return saved && flushed && file.error() == QFileDevice::NoError;
}

}  // namespace

int WritePng(const QImage& image, const std::string& output) {
    std::string name = output + ".XXXXXX";
    // mkstemp overwrites the six X characters in place, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> temp(name.begin(), name.end());
    temp.push_back('\0');
    const int fd = mkstemp(temp.data());
    if (fd < 0) return kThumbWriteFailed;
    // A failed write skips the rename, leaving an existing output untouched.
    if (!WriteTo(fd, image) || std::rename(temp.data(), output.c_str()) != 0) {
        unlink(temp.data());
        return kThumbWriteFailed;
    }
    return KVX_SUCCESS;
}

}  // namespace korvo::thumbnailer
