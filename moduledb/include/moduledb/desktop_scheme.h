// The desktop's window scheme, beside the frame offsets of image_geometry.h.
#pragma once

// 1 when the desktop draws styled (themed) window frames; this platform's frames are plain (0).
extern int G_IsStyledScheme;
