// SIGTERM and SIGINT: caught, so the run ends at its next wait and cleans up, after
// which the process ends by the same signal, as the daemon expects of a hack.
#pragma once

// Catches SIGTERM, and SIGINT unless the program was started with it ignored. Once
// one is caught the process has a second to clean up; then it ends by that signal's
// default action wherever it is, since a server grabbed by another client (a window
// manager placing or moving a window) can hold any request up for as long as it
// likes. SIGALRM is left as it was.
void catchEndSignals();
// The end signal caught, or 0.
int endSignalCaught();
// Readable once an end signal is caught: a wait without a deadline watches it.
int endSignalDescriptor();
// When an end signal was caught, restores its default action and raises it, so the
// process ends by that signal. Returns only when none was caught.
void endByCaughtSignal();
