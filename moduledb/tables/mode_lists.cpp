/*
 * Holds constant lists of mode numbers, whose order is part of the data. A list shorter than its
 * declared length would end in zeros, and 0 is itself a listed mode.
 */
#include "moduledb/tables/mode_lists.h"

const int G_ModeList60Hz[kModeListLength] = {14, 0, 12, 11, 1, 9, 28, 38, 2, 33, 19, 29};
const int G_ModeList50Hz[kModeListLength] = {35, 24, 23, 25, 22, 31, 27, 39, 32, 34, 21, 30};
const int G_OutputResolutionChoice[kOutputResolutionChoices] = {
    0, 1, 2, 11, 16, 17, 18, 19, 12, 9, 20, 28, 24, 23, 25, 22, 31, 26, 27, 32, 21, 30, 29};
const int G_NameToModeIndex[kNameToModeIndexLength] = {14, 0, 1,  2,  3,  4,  5,  6, 7,
                                                       8,  9, 10, 11, 12, 17, 18, 19};
