// The folder a split writes into: made when missing, and after a split that
// did not succeed, emptied of what the split made and taken away again if
// this run made it.
#pragma once

#include <string>
#include <vector>

#include "splitter/write/kvx_split.h"

namespace kvxsplit {

class OutputFolder {
  public:
    // Makes `path` (and missing parents); false, with a message, when it is
    // not a folder that can be written.
    bool Prepare(const std::string& path);
    const std::string& path() const { return path_; }
    // Removes the channel files the last split opened for writing.
    void RemoveSplitFiles(const kvx_split_stats& stats) const;
    // Removes the folders Prepare made, innermost first, as long as they are
    // empty; anything else found in them stays.
    void RemoveIfMade() const;

  private:
    std::string path_;
    std::vector<std::string> made_;  // innermost first
};

}  // namespace kvxsplit
