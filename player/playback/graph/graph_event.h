// The owner window learns of waiting graph events through a posted Qt event
// of this type; ProcessGraphEvents then drains them on the UI thread.
#pragma once

#include <QEvent>

namespace korvo::playback {

inline constexpr QEvent::Type kGraphNotifyEvent = static_cast<QEvent::Type>(0x414);

// Codes of the events a graph queues: the end of the file, and a stream
// error that ended playback.
inline constexpr long EC_COMPLETE = 1;
inline constexpr long EC_USERABORT = 2;

}  // namespace korvo::playback
