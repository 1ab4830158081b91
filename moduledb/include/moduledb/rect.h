// The Windows-shaped rectangle and point of the module records and the geometry helpers.
#pragma once

struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct POINT {
    int x = 0;
    int y = 0;
};
