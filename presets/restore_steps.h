// Steps of Restore Information: the progress lines, the group number of the backup's Module.sys, the
// TEQ-8000 "Latest" loads and the regrouping of the restored module.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"
#include "moduledb/tables/module_table.h"

class W_ControlWnd;

// The progress window's caption and second line; the bar's range (0..count) and position.
void RestoreCaption(W_ControlWnd* wnd, const std::string& caption);
void RestoreSubCaption(W_ControlWnd* wnd, const std::string& text);
void RestoreProgressRange(W_ControlWnd* wnd, int count);
void RestoreProgressPosition(W_ControlWnd* wnd, int position);

struct RestoreModuleSys {
    bool opened = false;
    int group = 0;   // the restored sub-ID's group number the file names
    int reflash = 0; // Ostrell reflash flag
};
// Reads the backup's Module.sys (at most 30720 bytes; a file that does not open reads as zeros).
RestoreModuleSys ReadRestoreModuleSys(const tmodule& m, int sid, const std::string& path);

// A TEQ-8000 below firmware 0x20080101: B_TEQInNSid rebuilt, each answering member's "Latest.GP%d"
// loaded, "Latest" written and burned. True when a "Latest" was loaded.
bool LoadTEQLatest(W_ControlWnd* wnd, int link, int id);
// A TEQ-8000: the module loads "Latest" itself; without a load in LoadTEQLatest the backup's one is
// loaded into the records.
void LoadTEQLatestAtModule(W_ControlWnd* wnd, int link, int id, const std::string& backup, bool loaded);

// Members of the restored module whose group byte changed leave their old group for the new one;
// their windows are hidden and the selection follows.
void RegroupRestoredModule(W_ControlWnd* wnd, int link, int id, const BYTE oldGroups[kOutputs]);
