// A folder of one test's own under the temporary folder ($TMPDIR, else
// /tmp), removed with everything in it when the object goes: at the end of
// the test, and as well when a failed ASSERT returns from the test early.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace korvo::test {

class ScratchFolder {
  public:
    // The folder is named PREFIX-XXXXXX. Without one the test cannot run,
    // and a fallback (the temporary folder itself, the working folder)
    // would have it write and remove outside a folder of its own: the
    // process ends at once instead.
    explicit ScratchFolder(const std::string& prefix) {
        std::error_code error;
        const std::filesystem::path parent = std::filesystem::temp_directory_path(error);
        std::string pattern = (parent / (prefix + "-XXXXXX")).string();
        if (error || ::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "no scratch folder %s\n", pattern.c_str());
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

  private:
    std::filesystem::path path_;
};

}  // namespace korvo::test
