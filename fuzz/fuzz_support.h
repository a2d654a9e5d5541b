// What the fuzz targets share: a quiet process, an in-memory file with a
// path, and a walk over every packet that touches every payload byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct kvx_file;
struct kvx_packet;

namespace kvx_fuzz {

// Warning boxes and diagnostics go nowhere; libFuzzer's own output stays.
void Quiet();

// The splitter opens paths; an in-memory file behind /proc/self/fd keeps the
// disk out of the loop.
class MemoryPath {
  public:
    MemoryPath();
    const std::string& path() const { return path_; }
    // Makes the file hold exactly `size` bytes of `data`.
    void Replace(const uint8_t* data, size_t size);

  private:
    int fd_;
    std::string path_;
};

// Reads every data packet of an opened recording, following media objects
// across packets as the splitter does. Returns a checksum of the payload
// bytes so the reads cannot be optimised away.
uint64_t ReadAllPackets(kvx_file* file);

// Sums every payload byte of a decoded packet.
uint64_t TouchPayloads(const kvx_packet* packet);

}  // namespace kvx_fuzz
