// What opening checks before anything is split: the name and the sound
// channel byte at offset 649.
#include "player/recording/recording_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;
using korvo::recording::CheckRecordingFile;

namespace {

class RecordingCheck : public ::testing::Test {
  protected:
    const fs::path& Folder() const { return folder_.path(); }

    // A file of 700 bytes whose byte 649 is `channelByte`.
    fs::path Recording(const std::string& name, int channelByte) const {
        const fs::path path = Folder() / name;
        std::vector<char> bytes(700, 0);
        bytes[649] = static_cast<char>(channelByte);
        std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
        return path;
    }

  private:
    korvo::test::ScratchFolder folder_{"korvo-check"};
};

}  // namespace

TEST_F(RecordingCheck, NamesAndChannelBytes) {
    struct Case {
        const char* name;
        int channelByte;
        bool ok;
        int audioChannel;
        const char* message;
    } const cases[] = {
        {"a.kvx", 0x00, true, 0, ""},
        {"b.asf", 0x04, true, 4, ""},
        // The name is kept as given: lower and upper case both open.
        {"Mixed.Case.KVX", 0x02, true, 2, ""},
        {"clip.asf.bak", 0x01, true, 1, ""},
        // The high nibble is the recorder's own business.
        {"high.kvx", 0xF3, true, 3, ""},
        {"bad5.kvx", 0x05, false, 5, "The Audio channel definition isn't correct, please check it !"},
        {"badF.kvx", 0x1F, false, 15, "The Audio channel definition isn't correct, please check it !"},
        {"movie.mp4", 0x00, false, -1, "Not supported file format !!!"},
    };
    for (const Case& c : cases) {
        const auto check = CheckRecordingFile(Recording(c.name, c.channelByte).string());
        EXPECT_EQ(check.ok, c.ok) << c.name;
        EXPECT_EQ(check.audioChannel, c.audioChannel) << c.name;
        EXPECT_EQ(check.message, c.message) << c.name;
    }
}

TEST_F(RecordingCheck, AFileThatCannotBeReadIsSaidSo) {
    const auto missing = CheckRecordingFile((Folder() / "missing.kvx").string());
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, "Failed to open the file to read, please check it !");
    fs::create_directory(Folder() / "dir.kvx");
    EXPECT_FALSE(CheckRecordingFile((Folder() / "dir.kvx").string()).ok);
}
