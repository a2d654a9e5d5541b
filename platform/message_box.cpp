#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

namespace korvo::platform {
namespace {

std::mutex g_lock;
MessageHandler g_handler;

// Without a window the box becomes a line on standard error; the answer is
// the first button, as if the user had pressed Enter.
MessageAnswer PrintToStderr(const std::string& text, const std::string& caption,
                            MessageButtons buttons) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
}

}  // namespace

MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                          MessageButtons buttons) {
    MessageHandler handler;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        handler = g_handler;
    }
    return handler ? handler(text, caption, buttons) : PrintToStderr(text, caption, buttons);
}

MessageHandler SetMessageHandler(MessageHandler handler) {
    std::lock_guard<std::mutex> hold(g_lock);
    MessageHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

}  // namespace korvo::platform
