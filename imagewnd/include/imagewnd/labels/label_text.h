// Label texts of the image record, read bounded.
#pragma once

#include <array>
#include <string>

#include "moduledb/tables/module_table.h"

// I_LabelText as an 8-bit text: up to its first zero byte, at most `limit` bytes.
std::string LabelText8(const timage& im, size_t limit);

// Whether a module reads an image's label text as 16-bit characters: bit 1 of the label flags on type
// 17, never on types 18 and 20, any bit above bit 0 elsewhere.
bool LabelTextIsWide(const tmodule& m, const timage& im);

// I_LabelText as a label command takes it: its first 34 bytes (17 characters of 16 bits), zero after
// them, so that a 16-bit text reaches the command whole with a 16-bit zero; an 8-bit text is cut to
// `limit` bytes.
using LabelSendText = std::array<char, 36>;
LabelSendText LabelTextToSend(const tmodule& m, const timage& im, size_t limit);
