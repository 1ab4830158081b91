// The few Windows-shaped types that the library and the console share.
#pragma once

#include <cstdint>

struct HWND__;
using HWND = HWND__*; // opaque window handle; the console maps it to its own windows
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using UINT = unsigned int;
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;

using LONG = std::int32_t;

constexpr UINT WM_USER = 0x0400;

struct POINT {
    LONG x = 0, y = 0;
};
struct SIZE {
    LONG cx = 0, cy = 0;
};
struct RECT {
    LONG left = 0, top = 0, right = 0, bottom = 0;
    LONG Width() const { return right - left; }
    LONG Height() const { return bottom - top; }
    bool operator==(const RECT&) const = default;
};
