// Number texts in the C locale, whatever locale the process runs in (Qt takes it from the
// environment): the dialogs' "%d", "%.2f", "%15s" ... and their atoi / atof readings are those of
// the C library under "C", with a point for the decimal separator and no digit grouping.
#pragma once

#include <string>

// printf-style text formatted in the C locale.
std::string CFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Decimal text read as C atoi and atof do: leading blanks, a sign, then the leading digits; text that
// does not begin with a number gives 0. Integers out of range are held at the int limits; a value
// that is not a finite decimal number (nan, inf, hexadecimal, overflow) gives 0.
int CTextInt(const char* text);
double CTextDouble(const char* text);

// The whole text, blanks around it allowed, is one decimal number (sign, digits, point, exponent);
// false otherwise and for a value that is not finite.
bool CTextWholeDouble(const std::string& text, double* value);
