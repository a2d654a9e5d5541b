// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in the terminal, `kill`)
// close the window the way its close box does, so playback stops and the
// temporary folders are removed instead of being left behind.
#pragma once

class QWidget;

namespace korvo::app {

// From now on those signals ask `window` to close, on its own thread.
void CloseOnTerminationSignals(QWidget* window);

}  // namespace korvo::app
