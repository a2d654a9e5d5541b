// Which addresses OpenUri takes: local files only.
#include "player/mpris/local_uri.h"

#include <gtest/gtest.h>

namespace {

// `path` is compared only when `taken` is true; refused rows leave it empty.
struct UriCase {
    const char* uri;
    bool taken;
    const char* path;
};

// An empty host and localhost both mean this machine, and %20 is decoded to a space. An absolute
// path without a scheme passes unchanged, while a relative one is refused.
TEST(LocalUri, TakesLocalFilesOnly) {
    const UriCase cases[] = {
        {"file:///media/cam/a.kvx", true, "/media/cam/a.kvx"},
        {"file://localhost/media/a.kvx", true, "/media/a.kvx"},
        {"file:///media/two%20words.kvx", true, "/media/two words.kvx"},
        {"/media/cam/a.kvx", true, "/media/cam/a.kvx"},
        {"file://otherhost/media/a.kvx", false, ""},
        {"http://example.com/a.kvx", false, ""},
        {"https://example.com/a.kvx", false, ""},
        {"smb://server/share/a.kvx", false, ""},
        {"relative/a.kvx", false, ""},
        {"", false, ""},
    };
    for (const UriCase& c : cases) {
        QString path;
        // The address is added to the message so that a failure names its row.
        EXPECT_EQ(korvo::mpris::LocalPathOfUri(QString::fromUtf8(c.uri), path), c.taken) << c.uri;
        if (c.taken) {
            EXPECT_EQ(path.toStdString(), c.path) << c.uri;
        }
    }
}

}  // namespace
