// Linked into the window tests that make the window themselves, without
// WindowHarness. The window remembers its place, volume and recent files in
// the user's configuration folder, so each such test program gets a home of
// its own, made before main and removed at exit: no run sees a window size
// another test or an earlier run left behind.
#include "own_home.h"

namespace {

struct OwnHome {
    QTemporaryDir folder;
    OwnHome() {
        if (folder.isValid()) UseHomeIn(folder);
    }
};

const OwnHome kOwnHome;

}  // namespace
