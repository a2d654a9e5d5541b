/*
 * Keeps two independent atomic counters, so threads may adjust them concurrently; each increment
 * needs its matching decrement, or ServerInUse stays true.
 */
#include "turnfilter/server_counts.h"

#include <atomic>

namespace korvo::turnfilter {

namespace {
std::atomic<long> gObjects{0};
std::atomic<long> gLocks{0};
}  // namespace

void ObjectCreated() {
    ++gObjects;
}
void ObjectDestroyed() {
    --gObjects;
}
void ServerLocked() {
    ++gLocks;
}
void ServerUnlocked() {
    --gLocks;
}
bool ServerInUse() {
    return gObjects.load() > 0 || gLocks.load() > 0;
}

}  // namespace korvo::turnfilter
