// How the player's message boxes reach the user: as modal Qt boxes, or, when
// KORVO_MESSAGE_LOG names a file, as lines appended to that file (for runs
// where nobody can press a button).
#pragma once

#include <string>

#include "platform/message_box.h"

namespace korvo::app {

// A modal box over the active window; none once a termination signal
// arrived (the answer is then the button that starts nothing, as below).
korvo::platform::MessageHandler QtMessageBoxHandler();

// Appends "caption: text" (line breaks in the text written as \n) to `path`
// and answers with the button that starts nothing: Cancel, No, or OK when
// OK is the only one.
korvo::platform::MessageHandler MessageLogHandler(const std::string& path);

// The log when KORVO_MESSAGE_LOG is set, else Qt boxes.
void InstallMessageHandler();

}  // namespace korvo::app
