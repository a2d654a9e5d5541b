// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C in the terminal, `kill`) end
// the program in every state. Once the window's loop runs, open menus,
// message boxes and dialogs are closed (a box with the button that starts
// nothing), no new box is shown, and the window closes the way its close
// box does, so playback stops and the temporary folders are removed
// instead of being left behind. Before that the process ends at once.
#pragma once

class QWidget;

namespace korvo::app {

// From now on those signals are caught: each marks the program as ending
// and wakes the UI thread. Call on the UI thread, with the application made.
void CatchTerminationSignals();

// True once one of those signals arrived; any thread.
bool TerminationRequested();

// While `atOnce` holds, a caught signal ends the process on the spot with
// exit code 0: for the start-up before the window's loop, when the
// temporary root has just been swept and nothing has been made in it that
// would have to be removed (recordings are opened from the loop only). It
// ends a start-up that waits in a box or in GStreamer's plugin scan alike.
void EndAtOnceOnTerminationSignals(bool atOnce);

// From now on, on the UI thread, a caught signal closes the open boxes and
// dialogs and then `window` once it is shown. A window that is not shown
// yet is left to the caller, which asks TerminationRequested before it runs
// the window's loop.
void CloseOnTerminationSignals(QWidget* window);

}  // namespace korvo::app
