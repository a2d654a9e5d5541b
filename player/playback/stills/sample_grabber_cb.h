// The frame-callback interface a channel graph answers to: its frame tap hands
// every decoded picture to BufferCB on the streaming thread.
#pragma once

#include <cstdint>

#include "platform/com/unknown.h"

// {0579154A-2B53-4994-B0D0-E773148EFF85}
inline constexpr IID IID_ISampleGrabberCB{
    0x0579154A, 0x2B53, 0x4994, {0xB0, 0xD0, 0xE7, 0x73, 0x14, 0x8E, 0xFF, 0x85}};

struct ISampleGrabberCB : IUnknown {
    // `sample` is the framework's sample object; no tap here passes one.
    virtual HRESULT SampleCB(double sampleTime, void* sample) = 0;
    virtual HRESULT BufferCB(double sampleTime, std::uint8_t* buffer, long length) = 0;

  protected:
    ~ISampleGrabberCB() = default;
};
