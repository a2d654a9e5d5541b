// Rotate.ini as the player writes and reads it: the shared "Rotation" key of
// the settings file, and each channel's own key beside it.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/ini_profile.h"
#include "player/playback/graph/rotation_setting.h"

namespace korvo::playback {
namespace {

std::string IniText() {
    QFile file(QString::fromStdString(RotateIniPath()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

int Key(const char* key) {
    return platform::GetPrivateProfileInt("KorvoMediaPlayer", key, -99, RotateIniPath());
}

TEST(RotationSettingTest, ChannelsKeepTheirOwnModeBesideTheSharedOne) {
    ASSERT_TRUE(WriteRotationSetting(0));
    ASSERT_TRUE(WriteRotationSetting(2, 1));
    ASSERT_TRUE(WriteRotationSetting(4, 3));
    // The shared key holds the last mode set; channels 2 and 4 their own.
    EXPECT_EQ(Key("Rotation"), 3);
    EXPECT_EQ(Key("RotationChannel2"), 1);
    EXPECT_EQ(Key("RotationChannel4"), 3);
    EXPECT_EQ(Key("RotationChannel1"), -99);
    struct Start {
        int channel;
        int mode;
    };
    for (const Start& s : {Start{1, 3}, Start{2, 1}, Start{3, 3}, Start{4, 3}, Start{0, 3}}) {
        EXPECT_EQ(ReadRotationSetting(s.channel), s.mode) << s.channel;
    }
    // An unknown channel changes the shared key only.
    ASSERT_TRUE(WriteRotationSetting(0, 2));
    EXPECT_EQ(ReadRotationSetting(2), 1);
    EXPECT_EQ(ReadRotationSetting(3), 2);

    // One mode for all channels clears what each kept.
    ASSERT_TRUE(WriteRotationSetting(5));
    for (int channel = 0; channel <= 4; ++channel) EXPECT_EQ(ReadRotationSetting(channel), 5);
    EXPECT_EQ(IniText().find("RotationChannel"), std::string::npos) << IniText();
    EXPECT_NE(IniText().find("Rotation=5"), std::string::npos) << IniText();
}

}  // namespace
}  // namespace korvo::playback
