// Cursors, mouse capture, and the state of the mouse buttons and modifier keys.
#pragma once

#include <optional>

#include "platform/win_gui_types.h"

class CWnd;
class QCursor;

struct CursorResource;
using HCURSOR = const CursorResource*;
using HINSTANCE = void*;

// System cursors (LoadCursor with a null instance).
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_IBEAM = 32513;
constexpr UINT IDC_WAIT = 32514;
constexpr UINT IDC_CROSS = 32515;
constexpr UINT IDC_UPARROW = 32516;
constexpr UINT IDC_SIZENWSE = 32642;
constexpr UINT IDC_SIZENESW = 32643;
constexpr UINT IDC_SIZEWE = 32644;
constexpr UINT IDC_SIZENS = 32645;
constexpr UINT IDC_SIZEALL = 32646;
constexpr UINT IDC_NO = 32648;
constexpr UINT IDC_HAND = 32649;
constexpr UINT IDC_APPSTARTING = 32650;

// A system cursor (null instance) or, with the program's instance, one of resources/cursors by
// its number; null when there is none. Handles live for the whole run.
HCURSOR LoadCursor(HINSTANCE instance, UINT id);
// The program's own cursor by number (AfxGetApp()->LoadCursor).
HCURSOR LoadAppCursor(UINT id);
HINSTANCE AfxGetInstanceHandle();
// Sets the cursor of the window under the mouse (or of the capture); returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
UINT CursorId(HCURSOR cursor); // the number it was loaded by
const QCursor& QCursorOf(HCURSOR cursor);

BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// Keeps the cursor inside a screen rectangle; null frees it.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);

CWnd* GetCapture();
BOOL ReleaseCapture();

// High bit set while the key or button is down: VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_SHIFT,
// VK_CONTROL, VK_MENU. GetKeyState: as of the input message being handled; GetAsyncKeyState: now.
short GetKeyState(int virtualKey);
short GetAsyncKeyState(int virtualKey);

// Tests: a key or button held down (true), up (false) or as the input says (nullopt).
void SetTestKeyState(int virtualKey, std::optional<bool> down);
