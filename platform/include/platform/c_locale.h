// Numbers as text in the C locale, whatever locale the process runs in (Qt takes the user's at
// start-up): the decimal point stays a point in what the console shows, writes and reads.
#pragma once

#include <string>

// snprintf in the C locale.
std::string FormatInCLocale(const char* format, ...) __attribute__((format(printf, 1, 2)));

// strtod in the C locale.
double StrtodInCLocale(const char* text, char** end);
