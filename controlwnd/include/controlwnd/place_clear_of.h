// A window placed where it covers nothing of another window the operator needs.
#pragma once

class CWnd;

// A window that overlaps `other` is moved beside it: on its left, its right, below or above it,
// the first side where it lies wholly on the screen (else the side with the most room, kept on the
// screen); a window clear of `other` stays where it is.
void PlaceClearOf(CWnd& wnd, CWnd& other);
