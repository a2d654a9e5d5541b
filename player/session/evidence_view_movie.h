// The movie of the view (the shown channels side by side, as the window
// lays them out) over the range, as one step of an evidence export. No
// writer of such a movie is part of this program yet: the step says so,
// and the export goes on without it.
#pragma once

#include <string>
#include <vector>

namespace korvo::session {

struct ViewMovieResult {
    bool available = false;          // false: no movie, the step is skipped
    std::vector<std::string> files;  // names written, relative to the folder
    std::string failure;             // "" unless a movie was tried and failed
};

ViewMovieResult WriteViewMovie(const std::string& folder, double startSeconds, double endSeconds);

}  // namespace korvo::session
