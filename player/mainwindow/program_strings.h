// Texts of the program that several parts of the window share.
#pragma once

namespace korvo::mainwindow {

// Caption of the program's own message boxes.
inline constexpr const char* kProgramName = "KorvoMediaPlayer";
// The product title (string 156): the caption whenever no file is current.
inline constexpr const char* kProductTitle = "Teza Media Player";
// The caption the window template carries until start-up replaces it.
inline constexpr const char* kTemplateCaption = "Zavov Idud";
// The recording beside the program that start-up renders once.
inline constexpr const char* kProbeFileName = "test.kvx";

}  // namespace korvo::mainwindow
