// MD5 of a byte run as 32 lowercase hex digits, to compare with the digests
// the recorder simulator writes into its manifests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx_test {

std::string Md5Hex(const uint8_t* data, size_t size);

}  // namespace kvx_test
