// Identifiers, result codes and the class registry file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/com_runtime.h"
#include "platform/com/filter_mapper.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"

namespace fs = std::filesystem;
using korvo::com::ClassRegistry;
using korvo::com::GuidFromString;
using korvo::com::GuidToString;

namespace {

// Checks a COM-style layer from the bottom up: GUID text and result codes first, then the registry
// file, then the filter mapper and CoCreateInstance, which both depend on registry entries. The
// registry, mapper and creation tests keep their file in a temporary folder of their own, so no
// keys pass from one to another. Failures are compared as exact codes, because the code tells a
// caller which step refused. The creation test is one sequence in which each call gets one step
// further than the last.
constexpr GUID kSample{
    0x731C6E75, 0x2B13, 0x4C5F, {0x9F, 0xDC, 0xAE, 0x91, 0xC0, 0x59, 0x41, 0x9E}};

class TempDir {
  public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "korvo-com-XXXXXX").string();
        // mkdtemp fills in the X's inside tmpl itself, so it needs a writable string, and the
        // result is copied to path_ before tmpl goes.
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(Guid, BracedFormRoundTrips) {
    EXPECT_EQ(GuidToString(kSample), "{731C6E75-2B13-4C5F-9FDC-AE91C059419E}");
    // Parsing takes lower-case digits although the text form is written in upper case.
    const auto parsed = GuidFromString("{731c6e75-2b13-4c5f-9fdc-ae91c059419e}");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(*parsed == kSample);
    // Each text breaks one rule: empty, no braces, last group one digit short, '+' where a dash
    // belongs, and G, which is no hex digit.
    for (const char* bad :
         {"", "731C6E75-2B13-4C5F-9FDC-AE91C059419E", "{731C6E75-2B13-4C5F-9FDC-AE91C059419}",
          "{731C6E75+2B13-4C5F-9FDC-AE91C059419E}", "{731C6E75-2B13-4C5F-9FDC-AE91C059419G}"}) {
        EXPECT_FALSE(GuidFromString(bad).has_value()) << bad;
    }
}

TEST(Hresult, CodesAndWin32Mapping) {
    EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
    EXPECT_EQ(static_cast<std::uint32_t>(VFW_E_TYPE_NOT_ACCEPTED), 0x8004022Au);
    EXPECT_EQ(static_cast<std::uint32_t>(CLASS_E_CLASSNOTAVAILABLE), 0x80040111u);
    // Failure bit 0x80000000, facility 7 in the upper half (0x00070000) and Win32 code 2 add up to
    // 0x80070002.
    EXPECT_EQ(static_cast<std::uint32_t>(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)), 0x80070002u);
    // Zero has to stay zero; adding the facility and failure bit to it would turn success into an
    // error.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SUCCESS), S_OK);
    // A success code need not be S_OK, so callers must test with SUCCEEDED and not compare with
    // zero.
    EXPECT_TRUE(SUCCEEDED(VFW_S_NO_MORE_ITEMS));
    EXPECT_TRUE(FAILED(E_OUTOFMEMORY));
}

class RegistryTest : public ::testing::Test {
  protected:
    TempDir dir;
    // Built from dir, so it must be declared after it. The folder "sub" does not exist yet; the
    // first write has to create it.
    ClassRegistry reg{(dir.path() / "sub" / "registry").string()};
};

TEST_F(RegistryTest, KeysAndValuesSurviveTheFileCaseInsensitively) {
    ASSERT_EQ(reg.CreateKey("CLSID\\{A}\\InprocServer32"), ERROR_SUCCESS);
    // The empty name is the key's default value. The quotes, backslash and newline in the text
    // would break a line-based, quoted file if they were not escaped.
    ASSERT_EQ(reg.SetValue("clsid\\{a}", "", "Name \"quoted\" \\ back\nslash"), ERROR_SUCCESS);
    ASSERT_EQ(reg.SetValue("CLSID\\{A}\\InprocServer32", "ThreadingModel", "Both"), ERROR_SUCCESS);

    // A second object on the same file sees everything.
    ClassRegistry again(reg.path());
    std::string value;
    EXPECT_EQ(again.OpenKey("CLSID"), ERROR_SUCCESS);
    EXPECT_EQ(again.QueryValue("CLSID\\{A}", "", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, "Name \"quoted\" \\ back\nslash");
    EXPECT_EQ(again.QueryValue("CLSID\\{a}\\INPROCSERVER32", "threadingmodel", &value),
              ERROR_SUCCESS);
    EXPECT_EQ(value, "Both");
    EXPECT_EQ(again.QueryValue("CLSID\\{A}", "Missing", &value), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(again.OpenKey("CLSID\\{B}"), ERROR_FILE_NOT_FOUND);
    // Setting a value does not create its key; CreateKey has to come first.
    EXPECT_EQ(again.SetValue("CLSID\\{B}", "", "x"), ERROR_FILE_NOT_FOUND);

    std::vector<std::string> names;
    EXPECT_EQ(again.EnumSubKeys("CLSID\\{A}", &names), ERROR_SUCCESS);
    // Only the direct child is listed, by its bare name and in the case it was created with.
    EXPECT_EQ(names, std::vector<std::string>{"InprocServer32"});
    // The registry creates its folder with mode 0700, closed to group and others.
    EXPECT_EQ(fs::status(dir.path() / "sub").permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(RegistryTest, DeleteKeyRefusesChildrenAndDeleteTreeTakesAll) {
    ASSERT_EQ(reg.CreateKey("CLSID\\{A}\\InprocServer32\\Deep"), ERROR_SUCCESS);
    ASSERT_EQ(reg.CreateKey("CLSID\\{A}x"), ERROR_SUCCESS);  // shares a prefix, not a child
    EXPECT_EQ(reg.DeleteKey("CLSID\\{A}"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(reg.DeleteTree("CLSID\\{A}"), ERROR_SUCCESS);
    EXPECT_EQ(reg.OpenKey("CLSID\\{A}"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.OpenKey("CLSID\\{A}\\InprocServer32\\Deep"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.OpenKey("CLSID\\{A}x"), ERROR_SUCCESS);
    EXPECT_EQ(reg.DeleteTree("CLSID\\{A}"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.DeleteKey("CLSID\\{A}x"), ERROR_SUCCESS);
}

TEST_F(RegistryTest, BadInputIsRefusedNotWritten) {
    // A leading, trailing or doubled backslash leaves an empty part in the path, and a newline in
    // a name would split its line in the file.
    for (const char* bad : {"", "\\CLSID", "CLSID\\", "CLSID\\\\x", "CLSID\\a\nb"}) {
        EXPECT_EQ(reg.CreateKey(bad), ERROR_INVALID_PARAMETER) << bad;
    }
    // A damaged file is reported and left as it is.
    fs::create_directories(dir.path() / "sub");
    // In turn: no header line, a value before any key, and a value name without its closing quote.
    for (const char* text : {"garbage\n", "KORVO-REGISTRY 1\n\"orphan\"=\"v\"\n",
                             "KORVO-REGISTRY 1\n[K]\n\"unterminated=\"v\n"}) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the registry reads it.
        std::ofstream(reg.path(), std::ios::trunc) << text;
        std::string value;
        EXPECT_EQ(reg.QueryValue("K", "", &value), ERROR_BADDB) << text;
        EXPECT_EQ(reg.CreateKey("K2"), ERROR_BADDB) << text;
        EXPECT_EQ(ReadFile(reg.path()), text);
    }
}

TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    constexpr int kProcs = 4;
    constexpr int kKeys = 25;
    std::vector<pid_t> kids;
    for (int p = 0; p < kProcs; ++p) {
        // Separate processes, not threads, so the updates must be kept apart by something that
        // works between processes.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ClassRegistry mine(reg.path());
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = "P" + std::to_string(p) + "\\K" + std::to_string(k);
                if (mine.CreateKey(key) != ERROR_SUCCESS) _exit(1);
            }
            // _exit skips destructors and the test framework's shutdown; a normal return would let
            // the child remove the folder its siblings still write to.
            _exit(0);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int p = 0; p < kProcs; ++p) {
        std::vector<std::string> names;
        ASSERT_EQ(reg.EnumSubKeys("P" + std::to_string(p), &names), ERROR_SUCCESS);
        // A writer that saved over another's update would leave some P key with fewer than 25
        // children.
        EXPECT_EQ(names.size(), static_cast<size_t>(kKeys));
    }
    // No temporary files are left behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path() / "sub")) files += e.is_regular_file();
    EXPECT_EQ(files, 2);  // registry + its lock file
}

TEST(RegistryLocation, EnvironmentChoosesTheFile) {
    const char* saved = std::getenv("KORVO_REGISTRY");
    // Copied because the setenv below may invalidate the text getenv returned; afterwards saved
    // only tells whether the variable was set.
    const std::string keep = saved ? saved : "";
    setenv("KORVO_REGISTRY", "/tmp/x/reg", 1);
    EXPECT_EQ(ClassRegistry::DefaultPath(), "/tmp/x/reg");
    unsetenv("KORVO_REGISTRY");
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(ClassRegistry::DefaultPath(), "/data/korvo/registry");
    setenv("XDG_DATA_HOME", "relative", 1);  // not absolute: ignored
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(ClassRegistry::DefaultPath(), "/home/someone/.local/share/korvo/registry");
    unsetenv("XDG_DATA_HOME");
    if (saved) setenv("KORVO_REGISTRY", keep.c_str(), 1);
}

TEST(FilterMapper, RegistersAndRemovesTheInstanceEntry) {
    TempDir dir;
    ClassRegistry reg((dir.path() / "registry").string());
    korvo::com::FilterMapper mapper(reg);
    // The registry's Win32 error reaches the caller wrapped as an HRESULT.
    EXPECT_EQ(mapper.UnregisterFilter(kSample), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    ASSERT_EQ(mapper.RegisterFilter(kSample, "Sample", MERIT_DO_NOT_USE), S_OK);
    const std::string key =
        "CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\" + GuidToString(kSample);
    std::string value;
    EXPECT_EQ(reg.QueryValue(key, "FriendlyName", &value), ERROR_SUCCESS);
    EXPECT_EQ(value, "Sample");
    EXPECT_EQ(reg.QueryValue(key, "Merit", &value), ERROR_SUCCESS);
    // The merit is stored as text, padded to eight hex digits.
    EXPECT_EQ(value, "0x00200000");
    EXPECT_EQ(mapper.UnregisterFilter(kSample), S_OK);
    EXPECT_EQ(reg.OpenKey(key), ERROR_FILE_NOT_FOUND);
}

TEST(ComRuntime, CreationNeedsInitialisationAndARegisteredClass) {
    TempDir dir;
    const std::string file = (dir.path() / "registry").string();
    setenv("KORVO_REGISTRY", file.c_str(), 1);
    // A non-null start value, so that the null check below proves a failed call clears the output.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    // The second CoInitialize was counted, so one CoUninitialize leaves the layer running: the
    // error is now the unregistered class, not missing initialisation.
    EXPECT_EQ(CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              REGDB_E_CLASSNOTREG);

    ClassRegistry reg(file);
    const std::string key = "CLSID\\" + GuidToString(kSample) + "\\InprocServer32";
    ASSERT_EQ(reg.CreateKey(key), ERROR_SUCCESS);
    // The key's default value names the module to load, here a path where no file exists.
    ASSERT_EQ(reg.SetValue(key, "", (dir.path() / "missing.so").string()), ERROR_SUCCESS);
    EXPECT_EQ(CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CO_E_DLLNOTFOUND);
    // A loadable module without the entry point.
    ASSERT_EQ(reg.SetValue(key, "", "libm.so.6"), ERROR_SUCCESS);
    EXPECT_EQ(CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object),
              CO_E_ERRORINDLL);
    // The unusable module is still registered, yet the null output pointer is what gets reported.
    EXPECT_EQ(CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr),
              E_POINTER);
    // Balances the first CoInitialize; S_FALSE counted as a start too, so two calls need two ends.
    CoUninitialize();
    unsetenv("KORVO_REGISTRY");
}
