// Which image windows are sizable by their frame.
#pragma once

// Sizable at creation (the style the window is created with).
bool ImageWndSizableAtCreation(int link, int id, int image);
// Sizable once the frame rules that need the created window have run.
bool ImageWndSizableAfterCreation(int link, int id, int output, int image, bool sizableAtCreation);
// Family 15 from 0x20070628 with feature bit 6: a fixed window layout, neither moved nor sized.
bool FixedWindowLayout(int link, int id);
