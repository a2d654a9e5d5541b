// Turns the recorder's sound stream (each MS ADPCM block preceded by the
// marker bytes E1 1E) into plain blocks.
//
// The recorder cuts that stream into media objects anywhere: inside a block,
// between the two marker bytes, right on a marker. The converter therefore
// keeps its place in the marker-plus-block period from one object to the
// next and only ever hands out whole blocks; a block that straddles two
// objects comes out with the second. Block data may itself hold E1 1E, so
// markers are looked for only where the period puts them. Before the first
// marker, and again after a marker is missing where one belongs, it searches
// for the next E1 1E and drops what lies before it; a pair is taken for a
// marker only when the object, where it reaches that far, holds the next
// marker one period later.
#pragma once

#include <cstdint>
#include <vector>

namespace kvx_write_detail {

class SoundConverter {
  public:
    explicit SoundConverter(uint32_t block_align = 0) { Reset(block_align); }

    void Reset(uint32_t block_align);

    // Bytes `out` must have room for when converting an object of `size`.
    uint64_t OutputRoom(uint32_t size) const { return uint64_t{size} + block_align_; }

    // Converts one object into `out`; returns the bytes of whole blocks
    // written. `started` is set once the first marker has been met.
    uint32_t Convert(const uint8_t* in, uint32_t size, uint8_t* out, uint8_t* started);

    // The stream has ended: a block still incomplete is dropped.
    void Finish();

    // Where in the object that set `started` its first marker began (0 when
    // the marker began in the object before).
    uint32_t first_marker_offset() const { return first_marker_offset_; }

    uint64_t objects_dropped() const { return objects_dropped_; }
    uint64_t bytes_dropped() const { return bytes_dropped_; }

  private:
    enum class Phase { kSearch, kSearchAfterE1, kMarkerE1, kMarker1E, kBlock };

    uint32_t Search(const uint8_t* in, uint32_t size, uint32_t pos, uint8_t* started);
    bool NextMarkerAgrees(const uint8_t* in, uint32_t size, uint32_t block_start) const;
    void Resync(uint32_t marker_bytes_seen);

    uint32_t block_align_ = 0;
    Phase phase_ = Phase::kSearch;
    uint32_t fill_ = 0;           // bytes of the current block taken so far
    std::vector<uint8_t> carry_;  // those bytes, between objects
    uint64_t objects_dropped_ = 0;
    uint64_t bytes_dropped_ = 0;
    uint32_t first_marker_offset_ = 0;
};

}  // namespace kvx_write_detail
