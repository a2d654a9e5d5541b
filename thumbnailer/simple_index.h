// The recording's Simple Index Object, when one follows the Data Object:
// for each interval of play time, the number of a packet sent in it.
//
//   0   object id (16), object size u64
//   24  file id (16)
//   40  index entry time interval u64 (100 ns)
//   48  maximum packet count u32
//   52  index entries count u32
//   56  entries: packet number u32, packet count u16
#pragma once

#include <cstdint>
#include <vector>

namespace korvo::thumbnailer {

class PacketSource;

struct SimpleIndex {
    uint64_t interval_100ns = 0;
    std::vector<uint32_t> packets;  // by interval

    bool empty() const { return packets.empty() || interval_100ns == 0; }
    // The packet the entry for `ms` names; the last entry past the end.
    uint32_t PacketAt(uint32_t ms) const;
};

// Reads the index behind the declared packets into `index`, which stays
// empty when there is none. KVX_SUCCESS, or a negative code for an index
// object that is there but broken.
int ReadSimpleIndex(PacketSource& source, SimpleIndex* index);

}  // namespace korvo::thumbnailer
