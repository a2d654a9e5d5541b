// The file an export writes until it is done: a hidden, uniquely named
// file beside the target ("." + the target's name + ".part-XXXXXX"), so
// that the target appears whole or not at all. Renamed over the target
// when the export completes; removed when it is dropped unkept.
#pragma once

#include <string>

namespace korvo::playback {

class PartialFile {
  public:
    PartialFile() = default;
    // Removes the file unless Keep() succeeded.
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Makes the file in the target's folder. False, with `error` saying
    // why, when it cannot be made.
    bool Claim(const std::string& target, std::string& error);
    const std::string& Path() const { return m_path; }

    // Renames the file to the target. False, with `error` saying why (the
    // file is then removed).
    bool Keep(std::string& error);
    // Removes the file now.
    void Discard();

  private:
    std::string m_path;
    std::string m_target;
};

}  // namespace korvo::playback
