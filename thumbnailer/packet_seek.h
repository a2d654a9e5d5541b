// Finding the packet to read from for a time: the last packet sent before
// it. Packets are sent in time order, so no picture presented at or after
// that time begins in an earlier packet.
#pragma once

#include <cstdint>

namespace korvo::thumbnailer {

class PacketSource;
struct SimpleIndex;

// The number of the last packet whose send time lies before `ms` (0 when
// none does) into `packet`: from the index's entry for `ms` when `index` has
// entries, else by bisecting the packets by their send time. KVX_SUCCESS or
// a negative code.
int LastPacketBefore(PacketSource& source, const SimpleIndex& index, uint32_t ms, uint64_t* packet);

}  // namespace korvo::thumbnailer
