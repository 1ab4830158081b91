// Module-to-PC synchronisation at start-up: each module's system files are read, checked, mirrored on
// the PC and decoded; the group table is elected from the modules' "System.agi" files and fitted to the
// modules present.
#pragma once

#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

// Starts a detection run: no group-name table loaded yet.
void BeginModuleSync();

// The group-file election of a link whose connected board has board class 2 or 3. Returns 0 when a
// read failure ended detection (its message shown).
int ElectGroupFile(int link);

// Every module ID 0 to 14 of the link: identification, system files, group placement and the found-module
// bookkeeping. rows[0] receives the report entries of the link's first eight modules, rows[1] the rest.
// Returns 0 when detection must end.
int SyncLinkModules(int link, bool boardClass23, std::string rows[2]);

// After the last link: removes group entries that describe no detected module (only when a System.agi of
// a link was in use).
void ReconcileGroups();

// The closing steps: the final group trace and, when no Software.inf supplied them, group names built
// from the group table.
void FinishModuleSync();

// The check of a system file image that carries its length and CRC words (System.agi, Software.inf, the
// newer Module.sys): big-endian except for module types 18 and 20.
bool SystemFileCheckPasses(const BYTE* image, int size, int type);
// The 16-bit word at offset 0 (length) or 2 (CRC) of such an image, in its byte order; 0 when the image
// is shorter.
WORD FileHeadWord(const std::vector<BYTE>& image, int offset, int type);
// The older families' Module.sys: a five-byte trailer whose last two bytes are the CRC, high byte first.
bool OlderModuleSysCheckPasses(const BYTE* image, int size);

// The program's copy of a ZOL-8000's manual video modes: the first 324 bytes of "ManualVMode.inf" in
// the module's mirror folder; without the file the copy stays as it was.
void LoadManualVModeCopy(const std::string& folder, int id);
// A ZOL-8000's "KV-ZOL8000-MANUAL-VMODE.inf" into its mirror folder as "ManualVMode.inf", then into the
// program's copy; a module without the file changes neither.
void SyncManualVMode(int link, int id);

// A module file read from flash (at most the size the link allows); false when the read failed.
bool ReadModuleFile(int link, int id, int sid, const char* name, std::vector<BYTE>* out);
// Writes a mirror copy of a module file: min(its length word, the bytes read) bytes, create-and-truncate.
void WriteMirrorCopy(int link, int id, int sid, const char* name, const std::vector<BYTE>& image);
