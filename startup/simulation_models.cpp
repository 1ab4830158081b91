// The model list that simulation configuration rows name their modules by.
#include "startup/simulation.h"

// RUV-8004 variants, RUV-8016, ZOL-800x, TEQ, Ostrell 2-series, Halvard 2-series and 4H/2H2U,
// Ostrell 4-series, RUV-8001U variants, and the Ostrell 4-series under the names their board options
// give (-4a, -4U, with 1v for the fifth input). TEQ names end in "1": a row's channel digit is compared
// as 1.
const char* const G_ModuleModelName2[kModuleModelCount] = {
    "RUV-8004aa", "RUV-8004dE", "RUV-8004UE", "RUV-8004P",  "RUV-8004UD",   "RUV-8004a",    "RUV-8016",
    "ZOL-8002v",  "ZOL-8004v",  "ZOL-8004c",  "ZOL-8004d",  "ZOL-8004U",    "ZOL-8008c",    "ZOL-8008d",
    "ZOL-8008U",  "TEQ-8032-1", "TEQ-8016-1", "Ostrell-2v", "Ostrell-2a2v", "Ostrell-2u2v", "Hlv-2S",
    "Hlv-2SA",    "Hlv-2SU",    "Hlv-4H",     "Hlv-2H2U",   "Ostrell-4",    "Ostrell-4P",   "RUV-8001U",
    "RUV-8001U2", "RUV-8001U4", "Ostrell-4a", "Ostrell-4U", "Ostrell-4a1v", "Ostrell-4U1v",
};

const char* const G_ModuleModelFileName[kModuleModelCount] = {
    "RUV_8004aa", "RUV_8004dE", "RUV_8004UE", "RUV_8004P",  "RUV_8004UD",   "RUV_8004a",    "RUV_8016",
    "ZOL_8002v",  "ZOL_8004v",  "ZOL_8004c",  "ZOL_8004d",  "ZOL_8004U",    "ZOL_8008c",    "ZOL_8008d",
    "ZOL_8008U",  "TEQ_8032_1", "TEQ_8016_1", "Ostrell_2v", "Ostrell_2a2v", "Ostrell_2u2v", "Hlv_2S",
    "Hlv_2SA",    "Hlv_2SU",    "Hlv_4H",     "Hlv_2H2U",   "Ostrell_4",    "Ostrell_4P",   "RUV_8001U",
    "RUV_8001U2", "RUV_8001U4", "Ostrell_4a", "Ostrell_4U", "Ostrell_4a1v", "Ostrell_4U1v",
};

// Type, sub-type, option byte, output count, images per output.
const BYTE G_ModuleModelType[kModuleModelCount][5] = {
    {0x8F, 0, 0, 1, 4}, {0x8F, 1, 0, 1, 4},  {0x8F, 4, 0, 1, 4},  {0x8F, 5, 0, 1, 4},  {0x8F, 6, 0, 1, 4},
    {0x8F, 7, 0, 1, 4}, {0x90, 0, 0, 4, 4},  {17, 0, 0, 1, 2},    {17, 1, 0, 1, 4},    {17, 2, 0, 1, 4},
    {17, 3, 0, 1, 4},   {17, 4, 0, 1, 4},    {17, 5, 0, 1, 8},    {17, 6, 0, 1, 8},    {17, 7, 0, 1, 8},
    {19, 0, 0, 1, 0},   {19, 0, 1, 1, 0},    {17, 8, 0, 1, 2},    {17, 10, 0, 1, 4},   {17, 12, 0, 1, 4},
    {17, 16, 0, 1, 2},  {17, 18, 0, 1, 2},   {17, 20, 0, 1, 2},   {17, 64, 0, 1, 4},   {17, 65, 0, 1, 4},
    {18, 0, 0, 1, 4},   {18, 0x80, 0, 1, 5}, {20, 0, 0, 1, 1},    {20, 1, 0, 2, 1},    {20, 2, 0, 4, 1},
    {18, 0, 0, 1, 4},   {18, 0x40, 0, 1, 4}, {18, 0x80, 0, 1, 5}, {18, 0xC0, 0, 1, 5},
};
