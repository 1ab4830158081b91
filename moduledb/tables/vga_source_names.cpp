/*
 * Holds a four-level table of names and empties each string in place; the table keeps its fixed
 * dimensions.
 */
#include "moduledb/tables/vga_source_names.h"

std::string G_VgaSourceName[kLinkSlots][kModuleIDs][kVgaInputs][kVgaNamesPerInput];

void ClearVgaSourceNames() {
    for (auto& link : G_VgaSourceName)
        for (auto& module : link)
            for (auto& input : module)
                for (std::string& name : input)
                    name.clear();
}
