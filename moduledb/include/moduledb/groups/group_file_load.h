// Telling the modules of a group to load a named file of their own.
#pragma once

// The modules of group index g on `link` load the named file: one "zp" text command when two digits
// hold the group's number, otherwise each module of the group on that link on its own, as a module
// loads a file itself (operation 7 for a type-17 module, 8 for the others). `quoted` is the text
// command's form. False when a member's load was not acknowledged.
bool LoadFileInGroup(int link, int g, const char* name, unsigned char quoted);
