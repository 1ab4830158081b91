// The label text checks.
#include "osd/label_text_check.h"

#include <algorithm>

#include "platform/user_dialogs.h"

// Guards the label dialog against text it cannot store: one test for 7-bit characters, and a check
// that shows the reason and returns false.
bool IsAsciiLabelText(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) <= 0x7F; });
}

bool CheckLabelText(CWnd* owner, std::string_view text) {
    // Empty text is tested first because IsAsciiLabelText accepts it.
    const char* refusal = text.empty()              ? kEmptyLabelMessage
                          : !IsAsciiLabelText(text) ? kNonAsciiLabelMessage
                                                    : nullptr;
    if (!refusal) return true;
    MessageBox(owner, refusal, "WARNING", MB_OK | MB_ICONEXCLAMATION);
    return false;
}
