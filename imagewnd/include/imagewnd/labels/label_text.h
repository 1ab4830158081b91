// Label texts of the image record, read bounded.
#pragma once

#include <string>

#include "moduledb/tables/module_table.h"

// I_LabelText as an 8-bit text: up to its first zero byte, at most `limit` bytes.
std::string LabelText8(const timage& im, size_t limit);
