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

constexpr UINT WM_USER = 0x0400;
