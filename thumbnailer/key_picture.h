// A channel's key picture: read on from a packet until the channel's next
// key picture (MPEG-4 VOP of type I) has been collected whole, and given the
// VO/VOL header in front that the splitter gives a channel file's first key
// picture, so that a decoder can start with it.
#pragma once

#include <cstdint>
#include <vector>

namespace korvo::thumbnailer {

class PacketSource;

struct KeyPicture {
    uint32_t presentation_ms = 0;
    std::vector<uint8_t> bytes;  // the VO/VOL header, then the picture as recorded
};

// The first key picture of `stream` presented at `at_ms` or later whose
// first payload lies in packet `from` or after. KVX_SUCCESS, KVX_ERROR_EOF
// when the recording ends before one or none begins within 20 s of send
// time past `at_ms`, or another negative code.
int FindKeyPicture(PacketSource& source, uint64_t from, uint8_t stream, uint32_t at_ms,
                   KeyPicture* picture);

}  // namespace korvo::thumbnailer
