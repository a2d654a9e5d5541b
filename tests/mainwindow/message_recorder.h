// Records the program's message boxes instead of showing them, for as long
// as it lives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/message_box.h"

class MessageRecorder {
  public:
    struct Box {
        std::string text;
        std::string caption;
        korvo::platform::MessageButtons buttons;
        std::string details;  // "" for a box without
    };

    MessageRecorder() {
        m_previous = korvo::platform::SetMessageHandler(
            [this](const std::string& text, const std::string& caption,
                   korvo::platform::MessageButtons buttons) {
                boxes.push_back({text, caption, buttons, korvo::platform::CurrentMessageDetails()});
                if (buttons == korvo::platform::MessageButtons::YesNo && yesNo) return *yesNo;
                return buttons == korvo::platform::MessageButtons::Ok
                           ? korvo::platform::MessageAnswer::Ok
                           : korvo::platform::MessageAnswer::Cancel;
            });
    }
    ~MessageRecorder() { korvo::platform::SetMessageHandler(std::move(m_previous)); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<Box> boxes;
    // The answer to Yes/No boxes; unset, they are answered Cancel (which
    // takes neither).
    std::optional<korvo::platform::MessageAnswer> yesNo;

  private:
    korvo::platform::MessageHandler m_previous;
};
