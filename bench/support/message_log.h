// The window's message boxes in a benchmark: a box would wait for a click
// that never comes.
#pragma once

namespace korvo::bench {

// From now on every box's text goes to stderr after "PROGRAM: message: ",
// and the box is answered Ok.
void LogMessageBoxes(const char* program);

}  // namespace korvo::bench
