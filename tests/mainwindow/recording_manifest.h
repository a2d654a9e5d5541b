// What the recorder simulator's manifest (RECORDING.json beside each test
// recording) says about a recording.
#pragma once

#include <array>
#include <string>

// When each camera's first key picture came, in seconds after the earliest
// one: where each channel file begins in the recording. Zeros when the
// manifest cannot be read.
std::array<double, 4> CameraStarts(const std::string& recording);
