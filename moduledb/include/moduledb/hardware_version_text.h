// The hardware version text of a module's identity block ("CB:1.0 MB:2.0 UB:3.0") cut into its
// three board parts.
#pragma once

#include <string>

struct HardwareVersionParts {
    std::string cb, mb, ub;
};

// CB runs from position 3 up to one blank before the first "MB", MB from three past it up to one
// blank before the first "UB", UB from three past that to the end. A missing marker leaves its part
// empty and lets the part before it run on to the next marker or the end of the text.
HardwareVersionParts SplitHardwareVersionText(const std::string& text);
