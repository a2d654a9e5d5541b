/*
 * Checks how ShowMessage() gets its answer: from the installed handler or, with none installed,
 * from a default that prints to stderr. The handler stays in place between calls, so the tests
 * share it and must set the one they need and not leave behind one that refers to their locals.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvo::platform {
namespace {

struct Shown {
    std::string text, caption;
    MessageButtons buttons;
};

TEST(MessageBoxTest, InstalledHandlerSeesEveryBoxAndAnswers) {
    std::vector<Shown> shown;
    MessageHandler old =
        SetMessageHandler([&](const std::string& t, const std::string& c, MessageButtons b) {
            shown.push_back({t, c, b});
            // Cancel is not a button of the plain Ok box, so getting it back shows that the
            // handler's answer is passed on unchanged.
            return MessageAnswer::Cancel;
        });
    EXPECT_EQ(ShowMessage("text", "Warning"), MessageAnswer::Cancel);
    EXPECT_EQ(ShowMessage("again", "Warning!!!", MessageButtons::OkCancel), MessageAnswer::Cancel);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "text");
    EXPECT_EQ(shown[0].caption, "Warning");
    EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(shown[1].buttons, MessageButtons::OkCancel);
    // The handler holds a reference to `shown`, so it must be replaced before that vector goes
    // away.
    SetMessageHandler(old);
}

TEST(MessageBoxTest, DefaultPrintsToStderrAndAnswersTheFirstButton) {
    SetMessageHandler(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessage("hello", "Caption"), MessageAnswer::Ok);
    // For YesNo the first button is Yes, where the Ok box above gives Ok.
    EXPECT_EQ(ShowMessage("q", "C", MessageButtons::YesNo), MessageAnswer::Yes);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Caption: hello"), std::string::npos);
}

TEST(MessageBoxTest, SetReturnsThePreviousHandler) {
    SetMessageHandler(
        [](const std::string&, const std::string&, MessageButtons) { return MessageAnswer::No; });
    // Hands back the handler just set and leaves the default installed; the returned one must
    // still be callable.
    MessageHandler previous = SetMessageHandler(nullptr);
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous("", "", MessageButtons::YesNo), MessageAnswer::No);
}

}  // namespace
}  // namespace korvo::platform
