// Which image windows are sizable by their frame.
#pragma once

// Sizable at creation (the style the window is created with).
bool ImageWndSizableAtCreation(int link, int id, int image);
// Sizable once the frame rules that need the created window have run.
bool ImageWndSizableAfterCreation(int link, int id, int output, int image, bool sizableAtCreation);
