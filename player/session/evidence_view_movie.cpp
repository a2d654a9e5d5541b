#include "player/session/evidence_view_movie.h"

namespace korvo::session {

ViewMovieResult WriteViewMovie(const std::string& /*folder*/, double /*startSeconds*/,
                               double /*endSeconds*/) {
    return ViewMovieResult{};
}

}  // namespace korvo::session
