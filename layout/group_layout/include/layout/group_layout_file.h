// The group layout file of a link ("Group%d.ncom" in the program's folder): one section per module
// with its images' placement and window series, rates kept as trunc(rate x 10000).
#pragma once

#include <string>

// The file of link `link`.
std::string GroupLayoutFilePath(int link);
// A rate as the file holds it, and back.
int RateToFile(double rate);
double RateFromFile(int value);
// True when link `link`'s file holds a section written for module `id` as it is now (same type).
bool HasGroupLayout(int link, int id);
