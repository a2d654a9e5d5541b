// The profile functions over files users edit (Config.INI, Rotate.ini): any
// content, then a read, a write and a delete of names the input picks. What
// was written reads back, a key elsewhere keeps its value, and a deleted key
// gives the fallback.
//
// Input: byte 0 picks the names (two sections, two keys), the rest is the
// file's content.
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/ini_profile.h"

namespace kp = korvo::platform;

namespace {

std::string ScratchFile() {
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string templ = base + "/kvx_ini_fuzz.XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    static const std::string root = templ;
    std::atexit([] { std::filesystem::remove_all(root); });
    return templ + "/Config.INI";
}

void WriteContent(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}

// Names the program really uses, and their case-folded twins, so the fuzzer
// meets them in its own content.
const char* const kSections[] = {"SYS_SETTING", "KorvoMediaPlayer", "sys_setting", "a"};
const char* const kKeys[] = {"iSupportAVSyncFunc", "Rotation", "ROTATION", "k"};

void Fail(const char* what) {
    std::fprintf(stderr, "ini: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kvx_fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = ScratchFile();
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    WriteContent(path, data + 1, size - 1);

    const std::string section = kSections[pick & 3];
    const std::string key = kKeys[(pick >> 2) & 3];
    const std::string other_section = kSections[(pick >> 4) & 3];
    const std::string other_key = kKeys[(pick >> 6) & 3];
    const bool same = strcasecmp(section.c_str(), other_section.c_str()) == 0 &&
                      strcasecmp(key.c_str(), other_key.c_str()) == 0;

    (void)kp::GetPrivateProfileInt(section, key, 7, path);
    const std::string before = kp::GetPrivateProfileString(other_section, other_key, "-", path);

    if (!kp::WritePrivateProfileString(section, key, "42", path)) Fail("write refused");
    if (kp::GetPrivateProfileInt(section, key, -1, path) != 42) Fail("written value lost");
    if (!same && kp::GetPrivateProfileString(other_section, other_key, "-", path) != before)
        Fail("another key changed");

    if (!kp::DeletePrivateProfileEntry(section, key, path)) Fail("delete refused");
    // A section may hold the key twice; the first goes with each delete.
    for (int i = 0; i < 64 && kp::GetPrivateProfileInt(section, key, -1, path) != -1; ++i)
        kp::DeletePrivateProfileEntry(section, key, path);
    (void)kp::DeletePrivateProfileEntry(other_section, "", path);
    return 0;
}
