// Set_Screen: display modes are the window system's business here; nothing is changed.
#include "moduledb/exported_helpers.h"

long Set_Screen(unsigned char*, int, int, int, int, int, int) {
    return DISP_CHANGE_FAILED;
}
