#include "player/playback/stills/still_store.h"

#include <sys/resource.h>
#include <unistd.h>

namespace korvo::playback {
namespace {

constexpr int kStorePriority = 10;

}  // namespace

StillStore::~StillStore() {
    Wait();
}

void StillStore::Store(std::vector<std::uint8_t> bmp, StillRequest request, Done done) {
    std::lock_guard<std::mutex> hold(mLock);
    if (mWorker.joinable()) mWorker.join();
    mWorker = std::thread([bmp = std::move(bmp), request = std::move(request),
                           done = std::move(done)]() mutable {
        // Behind the decoders and the window: a picture may take a few frames
        // longer, the panes may not miss one.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kStorePriority);
        std::string error;
        const StillOutcome outcome = StoreStill(std::move(bmp), request, error);
        if (done) done(request, outcome, error);
    });
}

void StillStore::Wait() {
    std::lock_guard<std::mutex> hold(mLock);
    if (mWorker.joinable()) mWorker.join();
}

}  // namespace korvo::playback
