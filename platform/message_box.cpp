#include "platform/message_box.h"

#include <cstdio>
#include <mutex>

namespace korvo::platform {
namespace {

std::mutex g_lock;
MessageHandler g_handler;
thread_local std::string t_details;

// Sets the details for the length of one box.
class DetailsForOneBox {
  public:
    explicit DetailsForOneBox(const std::string& details) { t_details = details; }
    ~DetailsForOneBox() { t_details.clear(); }
    DetailsForOneBox(const DetailsForOneBox&) = delete;
    DetailsForOneBox& operator=(const DetailsForOneBox&) = delete;
};

// Without a window the box becomes a line on standard error; the answer is
// the first button, as if the user had pressed Enter.
MessageAnswer PrintToStderr(const std::string& text, const std::string& caption,
                            MessageButtons buttons) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    if (!t_details.empty()) std::fprintf(stderr, "%s\n", t_details.c_str());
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

MessageAnswer ShowMessageWithDetails(const std::string& text, const std::string& caption,
                                     const std::string& details, MessageButtons buttons) {
    DetailsForOneBox hold(details);
    return ShowMessage(text, caption, buttons);
}

const std::string& CurrentMessageDetails() {
    return t_details;
}

MessageHandler SetMessageHandler(MessageHandler handler) {
    std::lock_guard<std::mutex> hold(g_lock);
    MessageHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

}  // namespace korvo::platform
