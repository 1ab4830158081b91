// The move and sizing loops that default processing of WM_NCLBUTTONDOWN (caption, border) and
// WM_SYSCOMMAND (SC_MOVE, SC_SIZE) runs, as Windows does: WM_ENTERSIZEMOVE, per mouse step
// WM_MOVING or WM_SIZING (the window may change the proposed rectangle, in screen coordinates)
// and WM_MOVE / WM_SIZE, then WM_EXITSIZEMOVE when the left button is released. Escape puts the
// window back. A loop whose window is destroyed ends without touching it.
#pragma once

#include <functional>

class CWnd;

// Tests: runs inside each loop once it has started, with the window; it drives the loop with real
// mouse events (moves, then the release). Without one, in a run whose user dialogs answer from a
// script, a loop ends at once; so does any loop started while the left button is up.
void SetSizeMoveLoopObserver(std::function<void(CWnd&)> observer);
bool InSizeMoveLoop();
