// One walk over a module's file listing (file operations 4, 5 and 6), shared by the start-up download
// and the file list sync, and the module file write with its one repeat.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

// Width of a listed name's field in the module's reply.
constexpr int kListedNameField = 40;

enum class ListingEnd {
    Empty,    // operation 4 gave 0: nothing is listed
    Complete, // the last entry was visited
    Failed,   // a step answered neither 1 nor 2
    Stopped,  // the visitor asked to stop
};

// Starts the listing of module id, output sid on link and hands each entry's name (cut to its field,
// possibly empty) to visit, which returns false to stop the walk.
ListingEnd WalkModuleListing(int link, int id, int sid, const std::function<bool(const std::string&)>& visit);

// Writes a file to the module (operation 0); a refused write is repeated once, after the type-17 module
// wait. True when one of the two was taken.
bool WriteModuleFileRepeated(int link, int id, const std::string& name, const std::vector<BYTE>& data,
                             int sid);

// The type-17 module that refused a file: up to 20 rounds until it answers as itself again.
void WaitForZOL8000Module(int link, int id);
