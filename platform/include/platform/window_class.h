// Window classes: what a window is created with (background, class cursor, icon, double clicks).
#pragma once

#include <string>

#include "platform/input.h"

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

struct WindowClass {
    std::string name;
    UINT style = CS_DBLCLKS;  // without CS_DBLCLKS a second click is a second WM_LBUTTONDOWN
    HCURSOR cursor = nullptr; // the cursor over the client area; null: the arrow
    bool eraseBackground = true;
    COLORREF background = RGB(240, 240, 240); // WM_ERASEBKGND fills the client area with it
    UINT iconId = 0;                          // a number of resources/icons, 0 for none
};

// Registers (or replaces) a class by its name; TRUE on success.
BOOL RegisterWindowClass(const WindowClass& windowClass);
// A class of these attributes under a generated name, which it returns (AfxRegisterWndClass).
const char* AfxRegisterWndClass(UINT style, HCURSOR cursor = nullptr, const COLORREF* background = nullptr,
                                UINT iconId = 0);
// The class of that name, null when none is registered.
const WindowClass* FindWindowClass(const std::string& name);
