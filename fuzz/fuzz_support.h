// What both fuzz targets share: a quiet process and a walk over every packet
// that touches every payload byte.
#pragma once

#include <cstddef>
#include <cstdint>

struct kvx_file;
struct kvx_packet;

namespace kvx_fuzz {

// Warning boxes and diagnostics go nowhere; libFuzzer's own output stays.
void Quiet();

// Reads every data packet of an opened recording, following media objects
// across packets as the splitter does. Returns a checksum of the payload
// bytes so the reads cannot be optimised away.
uint64_t ReadAllPackets(kvx_file* file);

// Sums every payload byte of a decoded packet.
uint64_t TouchPayloads(const kvx_packet* packet);

}  // namespace kvx_fuzz
