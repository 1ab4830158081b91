// A wall of modules: several boards, each on its own loopback address, read from a text file.
//
//   # comment
//   board 127.0.0.2                 a network board on this address (one link of the console)
//   module 0 17 outputs 2 files a/  a module behind the last board: ID, style (decimal or 0x hex), the
//                                   optional output count (a TEQ-8000 answers it in its units register
//                                   too) and a folder whose files are its flash files (relative to the
//                                   wall file)
//   module 0 17 date 0x20110704 subtype 0x41 options opt-p,bmp-labels sub-ids 2
//                                   further settings: the date of every firmware version word (the
//                                   version text, and the version blocks of types 17 and 19 and of
//                                   family 15); the sub-type (the low seven bits of a ZOL-8000's board
//                                   state, the whole byte on other kinds); the board state byte; options,
//                                   comma-separated: the audio board of families 13, 15, 16 and 18 in
//                                   the state byte (audio, input1 to input7 for its input board code,
//                                   opt-d, opt-a, opt-h, opt-p for bits 4 to 7; opt-p also on type 17),
//                                   and on type 17 the bitmap-label word 0x6730 (bmp-labels) and the
//                                   main-board style x, y or z (mb-x, mb-y, mb-z), and a background
//                                   picture store (pictures); registers C/S/A=B,...: chip C's
//                                   register A of sub-ID S reads B; sub-ids N: the
//                                   module lists the N modules after it on its board behind it; and
//                                   signals T0,T1,T2,T3: the signal-type bytes its windows report to
//                                   the signal query; state S0,S1,...: the state block (decoder
//                                   states 1-4, then up to 24 meter values) it answers to the state
//                                   query, which it leaves unanswered without one
//   module 0 15 exdata r.bin        the module information record the module holds in flash bank 30
//                                   from address 4 (the file relative to the wall file)
//   group 0 127.0.0.2:0.0 127.0.0.3:1.0
//                                   group 0 with these members (board address : module ID . sub-ID);
//                                   every module of the wall holds the group table as "System.agi",
//                                   and every member a "Module.sys" naming its group, unless its files
//                                   folder brings its own
//
// The first module of a board is the board's own: it identifies the board and sends the keep-alive.
#pragma once

#include "zolemu/board.h"

#include <optional>
#include <string>
#include <vector>

namespace zolemu {

struct WallParse {
    std::vector<BoardSetup> boards;
    std::string error; // empty on success: "line N: what is wrong"
};

WallParse ParseWall(const std::string& text, const std::string& folder);
WallParse ReadWallFile(const std::string& path);

struct GroupMember {
    int link = 0; // 0-based position of the member's board in the wall
    std::string address;
    uint8_t id = 0, sid = 0, style = 0;
    uint8_t subType = 0; // as the console reads it from the board state
};

// A "Module.sys" in the layout of a module of `style` that names its group, every other byte 0 but the
// image count 4 of a ZOL-8000 (where its board state's sub-type keeps it) and of an RUV-8016 (family
// 16: its factory process count); families 8, 9, 11 and 13 to 20, nullopt for the others.
std::optional<std::vector<uint8_t>> GroupModuleSys(uint8_t style, uint8_t group, uint8_t boardState = 0);

// The "Latest" preset a module of `style` holds unless its files folder brings one (families 15 and
// types 17 to 20, whose start-up stops without it): the family's header, all 0 but for a ZOL-8000's
// output mode code 2, and no window; nullopt for the other kinds.
std::optional<std::vector<uint8_t>> LatestPreset(uint8_t style);

// The "System.agi" image of these groups (index: group number) in the byte order of a module of `style`.
std::vector<uint8_t> SystemAgiImage(const std::vector<std::vector<GroupMember>>& groups, uint8_t style);

} // namespace zolemu
