// "Keying" of a Brennic C-HSS module: the crop dialog in keying mode, then the window placed on the
// keying rectangle of image 0, or over the whole canvas when keying is off.
#include "imagewnd/image_wnd.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/globals.h"
#include "output/setting_crop_size.h"

void W_ImageWnd::OnKeying() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    DisableOwnPanel();
    D_SettingCropSize dialog(this, m_Image, 0, 0);
    dialog.m_bKeying = 1;
    if (dialog.DoModal() == IDOK) {
        LeaveCropMode();
        m.B_Image[m_Output][m_Image].I_IsCrop = 0;
        const RECT& c = m.B_CanvasRect[0];
        const int W = c.right - c.left - G_LeftOffset - G_RightOffset;
        const int H = c.bottom - c.top - G_TopOffset - G_FrameHeight;
        const troi& key = m.B_Image[0][0].I_ROI;
        W_ImageWnd* zero = G_pImageWnd[m_Link][m_ModuleID][m_Output][0];
        if (key.on) {
            if (zero) zero->SetFrame(true);
            // Rates in units of 1/10000, worked in single precision as the module does.
            const auto at = [&](int word, int size) {
                return key.Word(word) * 0.0001f * static_cast<float>(size);
            };
            const int left = static_cast<int>(at(4, W)), top = static_cast<int>(at(5, H));
            const int width = static_cast<int>(at(6, W) - static_cast<float>(left));
            const int height = static_cast<int>(at(7, H) - static_cast<float>(top));
            MoveWindow(left, top, width, height - 1, TRUE);
            MoveWindow(left, top, width, height, TRUE);
        } else {
            MoveWindow(0, 0, W, H, TRUE);
            if (zero) zero->SetFrame(false);
        }
    }
    RefreshOwnPanel();
}
