// Overlay commands of the image menu: each opens the settings dialog of its subsystem for this
// window's image, or toggles one field.
#include <string_view>

#include "audio/alarm_dialog.h"
#include "audio/ostrell_set_meter_dialog.h"
#include "audio/set_meter_8000_dialog.h"
#include "audio/set_meter_choice.h"
#include "audio/set_meter_dialog.h"
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"
#include "osd/router_source_osd.h"
#include "osd/setting_osd.h"
#include "output/pan_region_of_interest.h"
#include "output/set_border.h"
#include "output/set_safe_area.h"
#include "output/setting_crop_size.h"
#include "output/underscan.h"

// Handles the overlay commands of one image window, which is addressed by its link, module, output
// and image. Most handlers open a modal dialog and so go on only after it closes; a PanelBracket
// declared before the dialog also outlives it. What the dialog's settings still need afterwards is
// done by the handler itself, such as repainting the output's windows here or sending the meters
// again after the border dialog. The crop command, and the pan command outside style 17, open no
// dialog and just flip a field between 0 and 1.
void W_ImageWnd::OnSetUpOSD() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    {
        // The inner block destroys the dialog and then the bracket before the windows are
        // repainted below.
        PanelBracket bracket;
        if ((m.I_Style & 0x7F) == 11) {
            // Even images pass their VGA input as the source; odd ones count up from 8, so image 1
            // gives 8 and image 3 gives 9.
            const int source = m_Image % 2 == 0 ? im.I_VgaInput : m_Image / 2 + 8;
            D_RouterSourceOSD dialog(this, source);
            dialog.DoModal();
        } else {
            D_SettingOSD dialog(this, m_Image, 0, m_Output);
            dialog.DoModal();
        }
    }
    for (W_ImageWnd* w : G_pImageWnd[m_Link][m_ModuleID][m_Output])
        if (w) {
            // Empty slots of the table are null and skipped. Redraw paints at once and does not
            // wait for the paint message that Invalidate asks for.
            w->Invalidate(TRUE);
            w->Redraw();
        }
    UpdateOutputWindows(m_Link, m_ModuleID);
}

void W_ImageWnd::OnSetMeter() {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    PanelBracket bracket;
    const char* name = SetMeterDialogName(m, false);
    // string_view compares the characters; comparing the two char pointers would only compare
    // addresses. A name that matches neither test falls through to D_SetMeter8000.
    if (std::string_view(name) == "D_SetMeter") {
        D_SetMeter dialog(this, m_Link, m_ModuleID, m_Image, 0);
        dialog.DoModal();
        return;
    }
    if (std::string_view(name) == "D_OstrellSetMeter") {
        D_OstrellSetMeter dialog(this, m_Link, m_ModuleID, m_Image, 0);
        dialog.DoModal();
        return;
    }
    // The positioned dialog opens without a parent.
    D_SetMeter8000 dialog(nullptr, m_Link, m_ModuleID, m_Image, 0);
    dialog.DoModal();
}

void W_ImageWnd::OnSetBorder() {
    const tmodule& m = G_Module[m_Link][m_ModuleID];
    const timage& im = m.B_Image[m_Output][m_Image];
    {
        PanelBracket bracket;
        D_SetBorder dialog(nullptr, m_Link, m_ModuleID, m_Image, 0, m_Output);
        dialog.DoModal();
    }
    // SendMeter counts the border into its positions, so the meters are sent again after the
    // border may have changed. The reference im points into G_Module, so these values are read as
    // they stand after the dialog.
    if ((m.I_Style & 0x7F) == 13 && im.I_MeterWordA == 1) SendMeter(im.I_Meter.Bytes[0]);
}

void W_ImageWnd::OnSafeArea() {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    timage& im = m.B_Image[m_Output][m_Image];
    const int family = m.I_Style & 0x7F;
    // This test comes before the family test, so a family 15 module that meets it gets the dialog
    // and not the toggle.
    if (SafeAreaDialogFirmware(m_Link, m_ModuleID) || G_ProductMode == 3) {
        PanelBracket bracket;
        D_SettingCropSize dialog(nullptr, m_Image, 1, 0);
        dialog.DoModal();
    } else if (family == 15) {
        // The field flips even when NoDeviceIO() holds back the call, so the record changes
        // without a device.
        im.I_SafeArea.I_Show43 = im.I_SafeArea.I_Show43 == 1 ? 0 : 1;
        if (!NoDeviceIO())
            G_ZOLNet[m_Link].RUV_SetSafeArea(m_ModuleID, m_Image, 0, 0,
                                             static_cast<unsigned char>(im.I_SafeArea.I_Show43), 0, nullptr);
    } else {
        PanelBracket bracket;
        D_SetSafeArea dialog(nullptr, m_Link, m_ModuleID, m_Image);
        dialog.DoModal();
    }
}

void W_ImageWnd::OnUnderscan() {
    D_Underscan dialog(this, m_Image, 0);
    dialog.DoModal();
}

void W_ImageWnd::OnCrop1400x1050() {
    int& crop = G_Module[m_Link][m_ModuleID].B_Image[m_Output][m_Image].I_IsCrop1400x1050;
    // A stored value other than 1 becomes 1. Nothing is sent or repainted here.
    crop = crop == 1 ? 0 : 1;
}

void W_ImageWnd::OnSetAlarm() {
    PanelBracket bracket;
    // The Option panel's current module, not necessarily this window's.
    D_Alarm dialog(nullptr, G_V.G_nCom, G_V.G_nID, 0, m_Image, G_V.G_nSID);
    dialog.DoModal();
}

void W_ImageWnd::OnPanImage() {
    // The whole style is compared, without the 0x7F mask, so 0x91 does not count as 17 here.
    if (G_Module[m_Link][m_ModuleID].I_Style == 17) {
        PanelBracket bracket;
        D_PanRegionOfInterest dialog(this);
        dialog.DoModal();
        return;
    }
    m_ismoveimage = m_ismoveimage == 1 ? 0 : 1;
}
