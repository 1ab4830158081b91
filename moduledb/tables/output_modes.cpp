/*
 * Keeps three parallel arrays, mode code, pixel size and aspect ratio, that share one list index,
 * and fills them from a constant row table. The copy runs once during static initialization
 * through a file-local object and can be run again to put the initial values back. Lookup goes
 * from a code to its index, which then serves all three arrays.
 */
#include "moduledb/tables/name_tables.h"

namespace {

struct tmoderow {
    int code;
    int width, height;
    // The ratio is stored, not computed from the size: 1360 x 768 is listed as 16:9 although the
    // division gives only about 1.771.
    int aspectX, aspectY;
};

// Initial contents by list index; the 1400 x 1050 modes are held as 1392 x 1050, code 17 has no size.
constexpr tmoderow kModes[kOutputModeCount] = {
    {2, 1024, 768, 4, 3},    {9, 1280, 1024, 5, 4},    {10, 1600, 1200, 4, 3},   {11, 1024, 768, 4, 3},
    {12, 1280, 1024, 5, 4},  {13, 1024, 768, 4, 3},    {14, 1280, 1024, 5, 4},   {18, 852, 480, 16, 9},
    {19, 852, 480, 16, 9},   {20, 1360, 768, 16, 9},   {21, 1360, 768, 16, 9},   {22, 1280, 768, 5, 3},
    {15, 1280, 720, 16, 9},  {16, 1920, 1080, 16, 9},  {1, 800, 600, 4, 3},      {17, 0, 0, 0, 0},
    {23, 1280, 768, 5, 3},   {24, 768, 1280, 3, 5},    {25, 768, 1366, 9, 16},   {26, 1920, 1080, 16, 9},
    {27, 1392, 1050, 4, 3},  {28, 1920, 1080, 16, 9},  {29, 1280, 1024, 5, 4},   {30, 1280, 720, 16, 9},
    {31, 1024, 768, 4, 3},   {32, 1280, 768, 5, 3},    {33, 1392, 1050, 4, 3},   {34, 1392, 1050, 4, 3},
    {35, 1392, 1050, 4, 3},  {36, 1920, 1200, 16, 10}, {37, 1920, 1200, 16, 10}, {38, 1360, 768, 16, 9},
    {39, 1600, 1200, 4, 3},  {40, 1680, 1050, 16, 10}, {41, 1680, 1050, 16, 10}, {42, 800, 600, 4, 3},
    {43, 1280, 768, 5, 3},   {44, 1280, 768, 5, 3},    {45, 1440, 900, 16, 10},  {46, 1440, 900, 16, 10},
    {47, 800, 600, 4, 3},    {48, 1280, 720, 16, 9},   {49, 1280, 768, 5, 3},    {50, 1392, 1050, 4, 3},
    {51, 1440, 900, 16, 10}, {52, 1600, 1200, 4, 3},   {53, 1680, 1050, 16, 10}, {54, 2048, 1080, 17, 9},
    {55, 2048, 1080, 17, 9}, {56, 1280, 800, 16, 10},  {57, 1600, 900, 16, 9},   {58, 1280, 720, 16, 9},
    {59, 1280, 720, 16, 9},  {60, 1280, 720, 16, 9},   {61, 1280, 720, 16, 9},   {62, 1280, 720, 16, 9},
    {63, 1280, 720, 16, 9},  {64, 1280, 720, 16, 9},   {65, 1280, 720, 16, 9},   {66, 1280, 720, 16, 9},
    {67, 1280, 720, 16, 9},  {68, 1280, 720, 16, 9},   {69, 640, 480, 4, 3},     {3, 720, 480, 3, 2},
    {4, 720, 576, 5, 4},
};

struct tmodeinit {
    tmodeinit() { ResetOutputModeTables(); }
};

} // namespace

// Entry i of each array describes the same mode: index 2 holds code 10, 1600 x 1200 and 4:3.
int G_OutputModeCode[kOutputModeCount];
tsize G_OutputModeSize[kOutputModeCount];
taspect G_OutputModeAspect[kOutputModeCount];

void ResetOutputModeTables() {
    for (int i = 0; i < kOutputModeCount; ++i) {
        G_OutputModeCode[i] = kModes[i].code;
        G_OutputModeSize[i] = {kModes[i].width, kModes[i].height};
        G_OutputModeAspect[i] = {kModes[i].aspectX, kModes[i].aspectY};
    }
}

namespace {
// Defined below the arrays so that they are initialized before its constructor fills them.
// Initializers in other source files may run earlier and find the arrays still unfilled.
const tmodeinit kModeInit; // filled before the program's entry point
} // namespace

// Codes do not follow the list order, hence the search: code 2 is at index 0, code 1 at index 14.
// It reads the live array, and the first match wins. Test for -1 before using the result as an
// index.
int OutputModeIndexOfCode(int code) {
    for (int i = 0; i < kOutputModeCount; ++i)
        if (G_OutputModeCode[i] == code) return i;
    return -1;
}
