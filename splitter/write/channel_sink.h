// The write side of one channel file during a split: output packets are
// assembled right in a large batch buffer and leave it in one system call
// per batch, so a packet's bytes are copied once, from the input into their
// place. Anything else written to a file that has a packet (its header, the
// index) goes out directly behind the batch; a file without one (the WAV
// file) collects everything in the batch.
//
// Installed over the file's stream while the split runs; Detach() writes
// what is left and puts the stream back before the file is closed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "splitter/read/kvx_file.h"
#include "splitter/read/kvx_packet.h"

namespace kvx_write_detail {

class ChannelSink {
  public:
    ChannelSink() = default;
    ~ChannelSink();
    ChannelSink(const ChannelSink&) = delete;
    ChannelSink& operator=(const ChannelSink&) = delete;

    // Takes over the file's writes and, when given, lets `packet` be built
    // in the batch. False (and nothing changed) when no buffer can be had.
    bool Attach(kvx_file* file, kvx_packet* packet);
    // Points the packet at the next free packet-sized place of the batch,
    // writing the batch out first when it is full. Call it before the
    // packet is filled, never while its bytes wait to be written.
    void Aim();
    // Writes what the batch holds.
    void Flush();
    // Flushes, gives the packet its own buffer back (its contents are not
    // carried over) and the file its stream.
    void Detach();
    // Whether a write or a seek through this sink has failed since Attach:
    // the file no longer holds what the split put into it.
    bool failed() const { return failed_; }
    // The system's error (errno) of the first write or seek that failed; 0
    // when none did.
    int error() const { return error_; }
    bool attached() const { return file_ != nullptr; }

  private:
    static int Write(void* opaque, const void* buffer, int size);
    static int64_t Seek(void* opaque, int64_t position);
    void WriteThrough(const uint8_t* bytes, size_t size);
    size_t Room() const { return capacity_ - fill_; }

    kvx_file* file_ = nullptr;
    kvx_iostream original_ = {};
    kvx_packet* packet_ = nullptr;
    uint8_t* packet_buffer_ = nullptr;  // the packet's own buffer, while it lives in the batch
    uint32_t packet_size_ = 0;
    uint8_t* batch_ = nullptr;
    size_t capacity_ = 0;
    size_t fill_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace kvx_write_detail
