// Dialog templates: the program's dialogs as data, by template number.
//
// Text form, one statement a line ('#' starts a comment, texts in double quotes, "" is empty):
//   dialog 156
//     size 340 62                        client size in dialog units
//     caption "Command States"
//     style popup caption sysmenu sizing modalframe border visible center centermouse
//     font 8 "MS Sans Serif"
//     control 1013 static "" 7 7 296 10 center
//   end
// Control kinds: static bitmap button defbutton ownerdraw checkbox radio groupbox edit combo
// listbox listview progress slider scrollbar spin ipaddress richedit tree comboex. Control styles:
// left center right sunken hidden disabled group tabstop border sort singlesel multiline readonly
// number; by kind: static icon blackrect grayrect whiterect blackframe grayframe whiteframe
// ownerdraw etchedhorz etchedvert etchedframe; buttons icon bitmap; listview icon report smallicon
// list; slider vert autoticks top both noticks; scrollbar vert; spin wrap setbuddyint alignright
// alignleft autobuddy arrowkeys horz nothousands; tree hasbuttons haslines linesatroot
// showselalways disabledragdrop.
// A bitmap control's caption is the number of its bitmap resource.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls.h"

// Dialog styles beyond WS_*.
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CENTER = 0x0800;
constexpr DWORD DS_CENTERMOUSE = 0x1000;

struct ControlTemplate {
    UINT id = 0;
    ControlKind kind = ControlKind::Static;
    std::string caption;
    DWORD style = WS_VISIBLE;
    RECT rect; // dialog units: left, top, right = left + width, bottom = top + height
};

struct DialogTemplate {
    UINT number = 0;
    std::string caption;
    DWORD style = WS_POPUP;
    int width = 0, height = 0; // dialog units, client area
    int fontPoints = 8;
    std::string fontFace = "MS Sans Serif";
    std::vector<ControlTemplate> controls;
    int line = 0;       // of its "dialog" statement
    std::string source; // "<file>: line <n>" once loaded from a file
};

// Parses every dialog of a template text; errors name the line and leave `error` set.
std::vector<DialogTemplate> ParseDialogTemplates(const std::string& text, std::string* error = nullptr);

// Parses (file name, text) pairs; returns the errors, each naming the file and the line: parse errors
// and template numbers defined twice. Templates of files without errors go to `out`.
std::vector<std::string>
ParseDialogTemplateFiles(const std::vector<std::pair<std::string, std::string>>& files,
                         std::vector<DialogTemplate>* out);
// The same over every "*.rc" file below a folder (a Qt resource path such as ":/resources/dialogs" too).
std::vector<std::string> LoadDialogTemplateFolder(const std::string& folder,
                                                  std::vector<DialogTemplate>* out);
// The template word of a control kind ("combo", "tree", ...).
std::string ControlKindName(ControlKind kind);

// The program's templates, read once from the resource files linked into the program; a file that
// does not load ends the program with its errors.
const DialogTemplate* FindDialogTemplate(UINT number);
// Adds templates (tests, or resources loaded at run time); a number already present is replaced.
void AddDialogTemplates(const std::vector<DialogTemplate>& templates);

// Path of a bitmap resource inside the program's resources (":/resources/bitmaps/<n>.bmp").
std::string BitmapResourcePath(UINT number);
