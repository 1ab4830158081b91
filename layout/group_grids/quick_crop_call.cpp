// The image window's quick crop to its box size, reached by name until the window carries it.
#include "controlwnd/output_reinit_calls.h"
#include "group_grid_run.h"

void QuickCropImageBoxSize(W_ImageWnd* wnd) {
    RecordImageCall("OnQuickCropImageBoxSize", wnd);
}
