// The checks of an ASCII label text before it is sent, shared by the label and clock dialogs.
#pragma once

#include <string_view>

class CWnd;

constexpr const char* kEmptyLabelMessage = "Please input label string!! ";
constexpr const char* kNonAsciiLabelMessage = "Font Error!! Please Input ASCII Character!! ";

// Every character of the text (its own characters, up to its end) is 7-bit.
bool IsAsciiLabelText(std::string_view text);
// An empty or non-ASCII text is refused with its message ("WARNING", exclamation icon): false.
bool CheckLabelText(CWnd* owner, std::string_view text);
