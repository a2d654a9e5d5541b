// Reads the recording through a large buffer while it is split: one system
// call per mebibyte instead of one per 32768-byte packet, and packets
// decoded where they were read rather than copied out first. Until the
// buffer refills, every packet read since the last refill stays in place,
// so an object collected from fragments is packed from there too (the
// refill hook lets the split copy out what it still needs first). Installed
// over the input's stream for the length of a split and taken off again
// before the input is released.
//
// Why a read into a buffer, measured on a 1 GiB recording in the page
// cache written to tmpfs, on the project's build machine (a virtual
// machine, two cores shared with other jobs):
// - A window of the file mapped with mmap (16 MiB, MAP_POPULATE) saves the
//   kernel's copy into the buffer (about 0.1 s), but there the first touch
//   of each newly mapped page costs 2 to 4 us even with its page table
//   entry filled, 0.6 to 1 s a GiB: the split took 1.2 to 2 s against 0.7
//   to 0.9 s reading.
// - copy_file_range for each output packet's payload (with the headers
//   written between) keeps the bytes in the kernel but costs three system
//   calls a packet: a loop of just that took 0.7 s, a read/write loop of
//   the same bytes 0.4 to 0.5 s, cp 0.33 to 0.44 s.
// - A reader thread filling four buffers ahead of the split used more CPU
//   (0.17 s in user space against 0.10 s) and was no faster with the other
//   core busy.
// The buffer is reused, so its pages are touched for the first time once;
// the kernel copies into it through its own mapping of the page cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "splitter/read/kvx_file.h"

namespace kvx_write_detail {

class BufferedInput {
  public:
    // Puts itself between `file` and its stream; a no-op when the buffer
    // cannot be had (the split then reads as before).
    explicit BufferedInput(kvx_file* file);
    ~BufferedInput();
    BufferedInput(const BufferedInput&) = delete;
    BufferedInput& operator=(const BufferedInput&) = delete;

    bool installed() const { return file_ != nullptr; }
    // Called before the buffer's bytes are moved or overwritten, so that
    // whoever still points into them can copy what it needs; a negative
    // code it returns ends the read with that code.
    using RefillHook = int (*)(void* user);
    void SetRefillHook(RefillHook hook, void* user) {
        hook_ = hook;
        hook_user_ = user;
    }

    // The next `size` bytes, in place: valid until the next call or seek,
    // and until then every packet handed out since the last refill stays
    // where it is. 1, or KVX_ERROR_EOF / KVX_ERROR_READ as kvx_read_fully
    // reports them, or the refill hook's code. Null through `bytes` when
    // the buffer is not installed.
    int Next(uint32_t size, uint8_t** bytes);

  private:
    static int Read(void* opaque, void* buffer, int size);
    static int64_t Seek(void* opaque, int64_t position);
    // Moves what is left to the front and reads behind it: 1, KVX_ERROR_READ
    // on a read error, or the refill hook's code.
    int Refill();

    kvx_file* file_ = nullptr;
    kvx_iostream original_ = {};
    std::vector<uint8_t> buffer_;
    size_t begin_ = 0;  // next byte to hand out
    size_t end_ = 0;    // bytes in the buffer
    bool at_end_ = false;
    RefillHook hook_ = nullptr;
    void* hook_user_ = nullptr;
};

}  // namespace kvx_write_detail
