// What the dialog template cannot say for itself: where the dialog opens.
#pragma once
#include <windows.h>

// Over the middle of the dialog's owner, or of the work area of the monitor under the
// pointer when it has none (or the owner is hidden or minimised); always inside that
// monitor's work area.
void centreDialog(HWND dialog);
