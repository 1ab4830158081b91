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

// Label editors by slot (0-8): one UTF-16 line edit each, over a rectangle of the window that
// created it, created hidden and empty. Typing in an editor invalidates that window.
int JRP_NewLabelDialog(HWND parent, int style, int slot);
void JRP_MoveLabelDialog(int left, int top, int width, int height, int slot);
int JRP_ShowLabelDialog(int show, int slot);
// Loads `count` UTF-16 code units (at most 32, ending at the first NUL when there is one) as the
// slot's label name, shown in its editor when it has one; a slot outside 0-8 keeps nothing.
void JRP_SetLabelName(const char16_t* text, int count, int slot);
// The same from UTF-16LE bytes.
void JRP_SetLabelName(const BYTE* text, int count, int slot);
// The slot's current label name (its editor's text when it has one), for tests.
std::u16string LabelEditorName(int slot);
// Writes the editor's text as UTF-16LE into `text`, at most `capacity` units, and its unit count
// into `count`; no terminator is written. Returns 0 when the slot has no editor.
int JRP_GetLabelName(BYTE* text, int capacity, BYTE* count, int slot);
int JRP_DelLabelDialog(int slot);

// The editor's widget state, for tests (text as UTF-8). False when the slot has no editor.
bool GetLabelEditorState(int slot, LabelStaticState* state);
