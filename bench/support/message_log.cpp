/*
 * Installs a handler that keeps the `program` pointer, not a copy, so that string must outlive
 * every later message. The handler ignores its second string and the buttons.
 */
#include "bench/support/message_log.h"

#include <cstdio>
#include <string>

#include "platform/message_box.h"

namespace korvo::bench {

void LogMessageBoxes(const char* program) {
    korvo::platform::SetMessageHandler(
        [program](const std::string& text, const std::string&, korvo::platform::MessageButtons) {
            std::fprintf(stderr, "%s: message: %s\n", program, text.c_str());
            return korvo::platform::MessageAnswer::Ok;
        });
}

}  // namespace korvo::bench
