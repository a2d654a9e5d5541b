// The one function through which the whole program talks to the user in
// modal boxes. The player installs a handler that shows a real box; the CLI
// keeps the default, which prints to standard error; tests install a
// recorder.
#pragma once

#include <functional>
#include <string>

namespace korvo::platform {

enum class MessageButtons { Ok, OkCancel, YesNo };

// Values match the answers of the recorder's home platform (IDOK ...).
enum class MessageAnswer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

using MessageHandler = std::function<MessageAnswer(
    const std::string& text, const std::string& caption, MessageButtons buttons)>;

// Shows a box through the installed handler and returns the answer.
MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                          MessageButtons buttons = MessageButtons::Ok);

// The same box with details under its text: the file concerned and why it
// failed. A handler reads them with CurrentMessageDetails while it runs.
MessageAnswer ShowMessageWithDetails(const std::string& text, const std::string& caption,
                                     const std::string& details,
                                     MessageButtons buttons = MessageButtons::Ok);

// The details of the box this thread is showing; "" for a box without.
const std::string& CurrentMessageDetails();

// Installs `handler` (an empty one restores the default) and returns the
// previous handler.
MessageHandler SetMessageHandler(MessageHandler handler);

}  // namespace korvo::platform
