// The identifiers of the window's controls, by name. Each control carries
// its number as its object name, so tests and tools find it by number.
#pragma once

namespace korvo::mainwindow {

// Pane numbers beside the quad panes ("1" to "4").
inline constexpr int kIdcFirstPaneLabel = 1000;
// The quad panes; channel i is shown in kIdcFirstQuadPane + i.
inline constexpr int kIdcFirstQuadPane = 1004;
inline constexpr int kIdcLastQuadPane = 1007;
// The single large pane.
inline constexpr int kIdcSinglePane = 1008;
inline constexpr int kIdcLoad = 1009;
inline constexpr int kIdcReplay = 1011;
inline constexpr int kIdcMute = 1012;
inline constexpr int kIdcTimeUnit = 1015;  // the "s" after the times
inline constexpr int kIdcPlay = 1016;
inline constexpr int kIdcPause = 1017;
inline constexpr int kIdcTimeSlash = 1018;
inline constexpr int kIdcStop = 1020;
// The channel boxes; channel i has kIdcFirstChannelBox + i.
inline constexpr int kIdcFirstChannelBox = 1021;
inline constexpr int kIdcLastChannelBox = 1024;
inline constexpr int kIdcAudio = 1025;
inline constexpr int kIdcNext = 1026;
inline constexpr int kIdcCurTime = 1027;
inline constexpr int kIdcTotalTime = 1028;
inline constexpr int kIdcTrackbar = 1029;
inline constexpr int kIdcPrev = 1030;
inline constexpr int kIdcPlayList = 1032;
inline constexpr int kIdcVolume = 1034;
inline constexpr int kIdcFileCombo = 1037;
inline constexpr int kIdcDelete = 1038;
inline constexpr int kIdcStart = 1039;
inline constexpr int kIdcFileCount = 1041;
inline constexpr int kIdcFileNumber = 1042;
inline constexpr int kIdcRotateRight = 1043;
inline constexpr int kIdcRotateLeft = 1047;
// The range that a resize moves: every control from Load to Left.
inline constexpr int kIdcFirstMoved = kIdcLoad;
inline constexpr int kIdcLastMoved = kIdcRotateLeft;

inline constexpr int ChannelBox(int channel) {
    return kIdcFirstChannelBox + channel;
}
inline constexpr int QuadPane(int channel) {
    return kIdcFirstQuadPane + channel;
}

}  // namespace korvo::mainwindow
