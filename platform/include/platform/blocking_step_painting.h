// The console's windows stay painted while the user-interface thread blocks in a reply wait, a sleep
// or a connect: such a step calls PaintDuringBlockingStep again and again, and once the thread has
// been away from its message loop for kBlockedPaintMs it paints every shown window that asks for it
// (and what the window system exposed or moved), then again every kBlockedPaintMs. Nothing else runs
// meanwhile: input waits in the window system's queue, posted messages are held, timer ticks
// dropped (as while a window is shown before blocking work), and a window the window system asks to
// close is closed once the thread is back at its messages. On any other thread it does nothing.
#pragma once

constexpr int kBlockedPaintMs = 100;

// The console installs it as the device library's blocking step and the layer clock's sleep step.
void PaintDuringBlockingStep();
