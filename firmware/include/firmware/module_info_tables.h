// The product tables of the module information fields and of the RUV-8004 upper-board version
// captions, read once from the resources ("strings/module_info_tables.txt").
#pragma once

#include <string>
#include <vector>

struct ModuleInfoTables {
    std::vector<std::string> models; // 58 model names
    std::vector<std::string> cb;     // 6 CB revisions
    std::vector<std::string> mb;     // 7 MB revisions
    std::vector<std::string> ub;     // 14 UB revisions
    struct UBCaption {
        char key; // the file's character at offset 7
        std::string board, variants;
    };
    std::vector<UBCaption> ubCaptions; // 22
};
const ModuleInfoTables& ModuleInfoNames();

// What follows "Version : %s" for an upper-board file whose offset 7 holds `key`: a tab, the board
// revision, three blanks and the variants; empty when the character selects none.
std::string UpperBoardCaption(char key);
