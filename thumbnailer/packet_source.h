// The packets of one recording, read one at a time by their number: the
// splitter's reader over the recording's fixed-size packets, without the
// split. Holds the open file, its parsed head and one packet record.
#pragma once

#include <cstdint>

#include "splitter/read/kvx.h"

namespace korvo::thumbnailer {

class PacketSource {
  public:
    PacketSource() = default;
    ~PacketSource();
    PacketSource(const PacketSource&) = delete;
    PacketSource& operator=(const PacketSource&) = delete;

    // Opens and parses the recording's head. KVX_SUCCESS, a splitter code,
    // kThumbUnfinishedHeader, or kThumbCutShort when the file holds fewer
    // bytes than the packets its header declares.
    int Open(const char* path);

    // Reads and decodes packet `index` (0-based) into packet(), refusing a
    // payload the split would refuse (kvx_check_payload). `fragment`
    // is the state of an object the previous packet left unfinished, or
    // null. The packet size, or a negative code.
    int Read(uint64_t index, const kvx_fragment_state* fragment);

    const kvx_packet& packet() const { return *packet_; }
    const kvx_file& file() const { return *file_; }
    uint64_t count() const { return count_; }
    // File offset of the byte after the last declared packet.
    uint64_t packets_end() const { return first_packet_ + count_ * file_->packet_size; }
    uint64_t file_size() const { return file_size_; }
    // Whole bytes from `offset`, bounded by the file: a negative code on a
    // short read.
    int ReadAt(uint64_t offset, void* buffer, int size);

  private:
    int Seek(uint64_t offset);

    kvx_file* file_ = nullptr;
    kvx_packet* packet_ = nullptr;
    uint64_t count_ = 0;
    uint64_t first_packet_ = 0;
    uint64_t file_size_ = 0;
};

}  // namespace korvo::thumbnailer
