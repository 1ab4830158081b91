// Whether a preset name is plain ASCII: every character code from 32 to 127 (an empty name is).
#pragma once

#include <string>

int IsPlainAsciiName(const std::string& text);
