// Files users edit or that other programs write, holding garbage: Config.INI
// and Rotate.ini give their defaults, the class registry is refused as a
// whole (and never overwritten by a later registration), and nothing crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/com/class_registry.h"
#include "platform/com/com_runtime.h"
#include "platform/com/unknown.h"
#include "platform/message_box.h"
#include "platform/ini_profile.h"
#include "splitter/read/kvx.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kvx_test::TempDir;

// Binary mode keeps the bytes as they are on disk, which the comparison with the damaged text
// relies on. A file that cannot be opened reads as empty.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A fixed pattern, the same on every run: 7, 138, 13 and so on. As 131 is odd, any 256 bytes in a
// row hold every byte value once, NUL and newline included.
std::string Binary(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    return s;
}

// What users' files turn into: each row is a whole file.
struct Garbage {
    // Names the row in the failure trace.
    const char* what;
    std::string text;
};

// No row gives the key a usable number under its own section, so a reader has to fall back to its
// default for each of them.
std::vector<Garbage> GarbageFiles(const std::string& section, const std::string& key) {
    // The two truncated rows are cut from this text. For SYS_SETTING the first keeps 11 / 2 + 1 =
    // 6 characters, "[SYS_S"; the second drops the "1" and the newline, leaving the key with an
    // empty value.
    const std::string valid = "[" + section + "]\n" + key + "=1\n";
    return {
        {"empty", ""},
        {"binary bytes", Binary(4096)},
        {"binary before the section", Binary(300) + "\n[" + section + "]\n" + key + "\n"},
        {"NUL inside the key", "[" + section + "]\n" + key.substr(0, 3) + std::string(1, '\0') +
                                   key.substr(3) + "=1\n"},
        {"a 4 MiB line", std::string(4 << 20, 'x') + "\n"},
        {"a 1 MiB section name", "[" + std::string(1 << 20, 's') + "]\n" + key + "=1\n"},
        {"missing section", key + "=1\n"},
        {"section never closed", "[" + section + "\n" + key + "=1\n"},
        {"truncated in the section", valid.substr(0, section.size() / 2 + 1)},
        {"truncated before the value", valid.substr(0, valid.size() - 2)},
        {"key in another section", "[Other]\n" + key + "=1\n"},
        {"value not a number", "[" + section + "]\n" + key + "=on\n"},
        {"only separators", std::string(10000, '=') + "\n" + std::string(10000, '[')},
    };
}

TEST(BadConfig, ConfigIniGarbageMeansTheNormalMode) {
    TempDir dir;
    kvx_set_config_folder(dir.path().c_str());
    for (const Garbage& g : GarbageFiles("SYS_SETTING", "iSupportAVSyncFunc")) {
        SCOPED_TRACE(g.what);
        // The temporary stream is closed at the end of the statement, so the whole row is on disk
        // before the setting is read.
        std::ofstream(dir.path() + "/Config.INI", std::ios::binary) << g.text;
        EXPECT_FALSE(kvx_av_sync_enabled());
    }
    // The same file, whole, does switch the mode: the rows above are refused
    // for what they are, not because nothing is ever read.
    std::ofstream(dir.path() + "/Config.INI", std::ios::binary)
        << "[SYS_SETTING]\niSupportAVSyncFunc=1\n";
    // The setting was off a moment ago with the same folder, so this also shows that the file is
    // read again and not remembered.
    EXPECT_TRUE(kvx_av_sync_enabled());
    // A folder where the file should be.
    fs::remove(dir.path() + "/Config.INI");
    // Opening a directory as a file can succeed on Linux and only fail when read, so this is a
    // different case from a missing file.
    fs::create_directory(dir.path() + "/Config.INI");
    EXPECT_FALSE(kvx_av_sync_enabled());
    // Takes back the folder setting, which would otherwise outlive the temporary directory and
    // reach later tests.
    kvx_set_config_folder(nullptr);
}

TEST(BadConfig, RotateIniGarbageMeansNoRotation) {
    TempDir dir;
    const std::string path = dir.path() + "/Rotate.ini";
    for (const Garbage& g : GarbageFiles("KorvoMediaPlayer", "Rotation")) {
        SCOPED_TRACE(g.what);
        // Opening for output truncates, so the 3 written in the previous round is gone before the
        // next row is tried.
        std::ofstream(path, std::ios::binary) << g.text;
        EXPECT_EQ(korvo::platform::GetPrivateProfileInt("KorvoMediaPlayer", "Rotation", 0, path), 0);
        // Setting a mode over garbage keeps the garbage and reads back.
        ASSERT_TRUE(
            korvo::platform::WritePrivateProfileString("KorvoMediaPlayer", "Rotation", "3", path));
        // The default passed is 0, so a 3 can only come from the entry just written, found in
        // spite of the garbage around it.
        EXPECT_EQ(korvo::platform::GetPrivateProfileInt("KorvoMediaPlayer", "Rotation", 0, path), 3);
    }
}

TEST(BadConfig, DamagedRegistryIsRefusedAndKept) {
    TempDir dir;
    const std::string path = dir.path() + "/registry";
    const std::string good =
        "KORVO-REGISTRY 1\n[CLSID\\{731C6E75-2B13-4C5F-9FDC-AE91C059419E}\\InprocServer32]\n"
        "@=\"/usr/lib/libTurnFilter.so\"\n";
    // The cuts are counted on the good text: its first line is 17 characters with the newline, 40
    // characters end inside the class id, and dropping the last 6 leaves the value without its
    // closing quote.
    const Garbage rows[] = {
        {"binary bytes", Binary(4096)},
        {"no first line", good.substr(17)},
        {"truncated inside a value", good.substr(0, good.size() - 6)},
        {"truncated inside a key", good.substr(0, 40)},
        {"value before any key", "KORVO-REGISTRY 1\n@=\"x\"\n"},
        {"a 4 MiB line", "KORVO-REGISTRY 1\n" + std::string(4 << 20, '[') + "\n"},
        {"unknown escape", "KORVO-REGISTRY 1\n[A]\n\"n\"=\"\\q\"\n"},
    };
    const std::string key = "CLSID\\{731C6E75-2B13-4C5F-9FDC-AE91C059419E}\\InprocServer32";
    for (const Garbage& g : rows) {
        SCOPED_TRACE(g.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << g.text;
        // Built anew for each row, after the file is written, so nothing read from an earlier row
        // can answer.
        korvo::com::ClassRegistry registry(path);
        // A marker value: a refused query must leave the caller's string alone, not clear it or
        // fill it with half a value.
        std::string value = "untouched";
        EXPECT_EQ(registry.QueryValue(key, "", &value), ERROR_BADDB);
        EXPECT_EQ(value, "untouched");
        // A registration over it must not replace what it cannot read.
        EXPECT_NE(registry.CreateKey("CLSID\\{00000000-0000-0000-0000-000000000001}"),
                  ERROR_SUCCESS);
        // Compares the whole file, since an error code alone would not show that the damaged bytes
        // survived.
        EXPECT_EQ(ReadAll(path), g.text);
    }
    // The undamaged text answers the same query, so the rows above fail because of their damage
    // and not because of the key.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << good;
    std::string value;
    EXPECT_EQ(korvo::com::ClassRegistry(path).QueryValue(key, "", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, "/usr/lib/libTurnFilter.so");
}

// Object creation passes a damaged registry over and says so once, naming
// the file, however many graphs ask for the filter.
TEST(BadConfig, DamagedRegistryIsNamedOnceAtObjectCreation) {
    TempDir dir;
    const std::string path = dir.path() + "/registry";
    // The value has no closing quote, which makes the registry damaged.
    std::ofstream(path, std::ios::binary) << "KORVO-REGISTRY 1\n[CLSID\\{x}]\n@=\"cut";
    // Set before CoInitialize and the first creation, so that they find this registry.
    setenv("KORVO_REGISTRY", path.c_str(), 1);
    std::vector<std::string> texts;
    auto previous = korvo::platform::SetMessageHandler(
        [&texts](const std::string& text, const std::string&, korvo::platform::MessageButtons) {
            texts.push_back(text);
            return korvo::platform::MessageAnswer::Ok;
        });
    CoInitialize(nullptr);
    const CLSID filter = *korvo::com::GuidFromString("{731C6E75-2B13-4C5F-9FDC-AE91C059419E}");
    // Three attempts stand for three graphs. Each must fail as an unregistered class with a null
    // object, while the message count stays at one.
    for (int graph = 0; graph < 3; ++graph) {
        void* object = nullptr;
        EXPECT_EQ(CoCreateInstance(filter, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
                  REGDB_E_CLASSNOTREG);
        EXPECT_EQ(object, nullptr);
    }
    CoUninitialize();
    // The handler writes to the local texts vector, so it has to be replaced before the test
    // returns.
    korvo::platform::SetMessageHandler(previous);
    unsetenv("KORVO_REGISTRY");
    // An assertion that stops the test, because the lines below index the first message.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("\"" + path + "\""), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("damaged"), std::string::npos) << texts[0];
}

}  // namespace
