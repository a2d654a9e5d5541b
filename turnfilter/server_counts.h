// Live objects and server locks of the module; the module may be unloaded
// only when both are zero.
#pragma once

namespace korvo::turnfilter {

void ObjectCreated();
void ObjectDestroyed();
void ServerLocked();
void ServerUnlocked();
bool ServerInUse();

}  // namespace korvo::turnfilter
