// Answers for a console that a test starts as a process: when QUILLON_UI_SCRIPT names a file, its
// lines answer the message boxes and modal dialogs in order, and every question asked and dialog
// opened is appended to the file QUILLON_UI_LOG names (when set). Without QUILLON_UI_SCRIPT the
// real dialogs run.
//
// Script lines ('#' starts a comment):
//   box IDOK | IDCANCEL | IDYES | IDNO      the next message box
//   file <path>                             the next file open or save dialog chooses the path (to the
//                                           line's end)
//   dialog <template> <control id>          when that dialog opens next, a click on the control
//   dialog <template> text <control id> <text>  likewise, first the text (to the line's end) put into
//                                           the control; the click of the next line follows
//   dialog <template> pick <control id> <text>  likewise, first a click on the row of that list control
//                                           which shows the text
//   dialog <template> press <control id> <x> <y>  likewise, first a left click at (x, y) pixels inside
//                                           the control (a click the control leaves goes to its parent)
//   dialog <template> key <keys>            likewise, first the keys ("Ctrl+Alt+Shift+F11") pressed on
//                                           the dialog; a dialog they open takes its own lines
//   dialog <template> grab <file>           likewise, first a PNG picture of the dialog as it opened
//   window "<title>" close                  once a top-level window whose title begins so is shown and
//                                           enabled, and no modal dialog is open, WM_CLOSE
//   window "<title>" command <id>           likewise, the menu command id (WM_COMMAND), chosen as the
//                                           user chooses it: the bar and the popups on the way opened
//                                           first; one the menu does not hold goes as a key's or a
//                                           control's of the window
//   window "<title>" at <x> <y> command <id>  likewise, a right click on the innermost child window
//                                           under (x, y) of the window's client area and the command
//                                           chosen from the context menu it opens (an image window's)
//   window "<title>" at <x> <y> press       likewise, a left click (press and release) on that child
//                                           window at that point
//   window "<title>" at <x> <y> drag <dx> <dy>  likewise, a left-button drag from that point by (dx, dy)
//                                           pixels: the press, and inside the move or sizing loop it
//                                           starts, the moves and the release
//   window "<title>" grab <file>            likewise, a PNG picture of the window and its children
//   window "<title>" menu <id>              likewise, logs the state of that item of the window's menu:
//                                           "window <title> menu <id> enabled|grayed [checked]" or "none"
//   window "<title>" click <control id>     likewise, a left click in the middle of that control of the
//                                           window (a button, a radio button)
//   window "<title>" pick <control id> <text>  likewise, a click on the row of that list or drop-down
//                                           list control which shows the text (the drop-down opened first)
//   window "<title>" read <control id>      likewise, logs the control's text:
//                                           "window <title> read <id> <text>" or "(no such control)"
// What a user cannot do fails its line and is logged with " (refused: greyed)" (a greyed menu item
// or one in a greyed popup), " (refused: disabled)" or " (refused: hidden)" (a control), " (refused:
// no menu there)" (a right click that opens no menu): the line acts on nothing, and a dialog whose
// click is refused is cancelled.
// A message box with no line left is answered OK when it only has OK, else Cancel; a file dialog
// with no file line left and the other common dialogs are cancelled; a dialog with no line left is
// cancelled.
#pragma once

// True when a script was installed.
bool InstallUiScriptFromEnvironment();
