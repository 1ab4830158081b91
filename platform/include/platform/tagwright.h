// The label editor library's functions, served by a small layer of our own: label statics by slot
// (0-8), each one Qt label on the parent window that created it.
#pragma once

#include <string>

#include "platform/win_gui_types.h"

constexpr int kLabelStaticSlots = 9;

// Creates the static of `slot`, shown and empty, as a child of `parent` (a slot already made is
// made again). Returns 1, or 0 for a slot outside 0-8 or a parent that is no window.
int JRP_NewStatic(HWND parent, int style, int slot);
// Places the static in the parent's client coordinates.
void JRP_MoveStatic(int left, int top, int width, int height, int slot);
// Calls on a slot outside 0-8 or one without a static do nothing and return 0.
int JRP_ShowStatic(int show, int slot);
int JRP_EnableStatic(int enable, int slot);
// The text: UTF-16LE code units, at most `size` of them, ending at the first NUL when there is one.
void JRP_SetStaticText(const BYTE* text, int size, int slot);
int JRP_DelStatic(int slot);

// The current label name of label editor `editor` (0-8): `count` UTF-16 code units of `text`, at most
// 32, ending at the first NUL when there is one. An editor outside 0-8 keeps nothing.
void JRP_SetLabelName(const char16_t* text, int count, int editor);
// The label name last set for the editor, for tests; empty when none.
std::u16string LabelEditorName(int editor);

// The static's widget state, for tests: its text as UTF-8, its rectangle in the parent's client
// coordinates, shown and enabled. False when the slot has no static.
struct LabelStaticState {
    HWND parent = nullptr;
    std::string text;
    RECT rect;
    bool visible = false;
    bool enabled = false;
};
bool GetLabelStaticState(int slot, LabelStaticState* state);
