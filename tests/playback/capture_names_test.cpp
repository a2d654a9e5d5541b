// Names of captured files: the time stamp, the channel, and what keeps two
// captures from ever sharing a name or taking one the user already has.
#include "player/playback/naming/capture_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <ctime>

namespace korvo::playback {
namespace {

// 10:04:05.045 on 2 March 2009, local time.
CaptureClock::time_point Moment(int millis = 45) {
    std::tm local{};
    local.tm_year = 2009 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 2;
    local.tm_hour = 10;
    local.tm_min = 4;
    local.tm_sec = 5;
    local.tm_isdst = -1;
    return CaptureClock::from_time_t(std::mktime(&local)) + std::chrono::milliseconds(millis);
}

TEST(CaptureNames, StampAndName) {
    EXPECT_EQ(CaptureStamp(Moment()), "20090302100405");
    struct {
        int channel;
        const char* extension;
        int millis;
        int counter;
        const char* name;
    } cases[] = {
        {2, ".avi", -1, 0, "20090302100405_ch2.avi"},
        {4, ".jpg", -1, 0, "20090302100405_ch4.jpg"},
        {1, ".bmp", 45, 0, "20090302100405_ch1_045.bmp"},
        {1, ".bmp", 999, 3, "20090302100405_ch1_999_3.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptureFileName(Moment(), c.channel, c.extension, c.millis, c.counter), c.name);
}

TEST(CaptureNames, FolderOfPath) {
    struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/clips/mine.avi", "/clips/"},
        {"/clips/", "/clips/"},
        {"/mine.avi", "/"},
        {"mine.avi", ""},
        {"", ""},
        {"/a/b.c/d", "/a/b.c/"},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
}

class ClaimTest : public testing::Test {
  protected:
    std::string Folder() const { return dir.path().toStdString() + "/"; }
    std::string Claim(int channel, int millis = 45) {
        std::string path;
        EXPECT_TRUE(ClaimCaptureFile(Folder(), Moment(millis), channel, ".avi", path));
        return path.substr(Folder().size());
    }
    QTemporaryDir dir;
};

// Captures in one second: each channel its own name, a second one of a
// channel the milliseconds, more than that a counter; every one a new,
// empty file.
TEST_F(ClaimTest, EveryCaptureGetsANewFile) {
    EXPECT_EQ(Claim(2), "20090302100405_ch2.avi");
    EXPECT_EQ(Claim(4), "20090302100405_ch4.avi");
    EXPECT_EQ(Claim(2, 300), "20090302100405_ch2_300.avi");
    EXPECT_EQ(Claim(2, 300), "20090302100405_ch2_300_2.avi");
    EXPECT_EQ(Claim(2, 300), "20090302100405_ch2_300_3.avi");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 5);
    for (const QFileInfo& file : QDir(dir.path()).entryInfoList(QDir::Files))
        EXPECT_EQ(file.size(), 0) << file.fileName().toStdString();
}

// What is there already under the name stays as it was: a file of the
// user's, a folder, a link (even one pointing nowhere).
TEST_F(ClaimTest, NeverTakesWhatIsThere) {
    QFile user(dir.filePath("20090302100405_ch1.avi"));
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("mine");
    user.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir("20090302100405_ch1_045.avi"));
    const QString outside = dir.filePath("outside");
    ASSERT_EQ(::symlink(outside.toLocal8Bit().constData(),
                        dir.filePath("20090302100405_ch1_045_2.avi").toLocal8Bit().constData()),
              0);

    EXPECT_EQ(Claim(1), "20090302100405_ch1_045_3.avi");
    ASSERT_TRUE(user.open(QIODevice::ReadOnly));
    EXPECT_EQ(user.readAll(), "mine");
    EXPECT_FALSE(QFileInfo::exists(outside));
}

TEST_F(ClaimTest, NoFileWhereNoneCanBeMade) {
    std::string path = "stale";
    EXPECT_FALSE(ClaimCaptureFile(Folder() + "missing/", Moment(), 1, ".avi", path));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(ClaimCaptureFile("", Moment(), 1, ".avi", path));
    // Read-only folders: root is not held back by permissions, so only
    // an unprivileged run can check them.
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0500), 0);
        EXPECT_FALSE(ClaimCaptureFile(Folder(), Moment(), 1, ".avi", path));
        ::chmod(dir.path().toLocal8Bit().constData(), 0700);
    }
}

}  // namespace
}  // namespace korvo::playback
