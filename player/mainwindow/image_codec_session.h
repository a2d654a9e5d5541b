// Still pictures are encoded with Qt's image writers, which need no global
// start-up. The window still pairs a start at initialisation with a shutdown
// at exit, so the lifetime of the encoders stays visible in one place.
#pragma once

#include <cstdint>

namespace korvo::mainwindow {

struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    bool SuppressBackgroundThread = false;
    bool SuppressExternalCodecs = false;
};

using GdiplusToken = std::uintptr_t;

inline GdiplusToken GdiplusStartup(const GdiplusStartupInput& input) {
    return input.GdiplusVersion == 1 ? 1 : 0;
}

inline void GdiplusShutdown(GdiplusToken) {}

}  // namespace korvo::mainwindow
