// Computer ports by sub-type.
#include "adjust/computer_port.h"

// Picks computer ports from fixed sub-type lists. One group gives each image its own port, the
// other shares a port between two images, so images 2 and 3 both give 1. An unlisted sub-type
// gives 0 from both functions.
int ComputerPort(int type, int subType, int image) {
    if (type != 17) return 0;
    switch (subType) {
    case 0:
    case 1:
    case 8:
    case 16:
    case 64:
    case 120:
    case 121:
        return image;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 12:
    case 18:
    case 20:
    case 65:
        return image / 2;
    default:
        return 0;
    }
}

int ComputerPortCount(int subType, bool wideColour) {
    switch (subType) {
    case 1:
    case 5:
    case 6:
    case 7:
        return 4;
    case 0:
    case 2:
    case 3:
    case 4:
    case 8:
    case 10:
    case 12:
    case 16:
    case 18:
    case 20:
        return 2;
    case 64:
    case 65:
        return wideColour ? 2 : 0;
    default:
        return 0;
    }
}
