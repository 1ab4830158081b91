// Answers the next TSL Properties dialogs by real clicks (the ids given, then OK or Cancel); records each
// dialog's link, module ID, image, output and mode, and whether the option panel was busy around it.
#pragma once

#include <vector>

#include "audio/tsl_properties_dialog.h"
#include "controlwnd/control_wnd.h"
#include "guikit/gui_kit.h"
#include "optionpanel/option_panel.h"
#include "platform/dialog.h"

namespace controlwnd_test {

class TSLAnswer {
  public:
    explicit TSLAnswer(int result, std::vector<int> clicks = {}) {
        CDialog::SetModalObserver([this, result, clicks](CDialog& d) {
            auto& t = static_cast<D_TSLProperties&>(d);
            opened.push_back({t.m_nLink, t.m_nID, t.m_nImage, t.m_nOutput, t.m_nMode});
            panelBusy = G_pControlWnd && G_pControlWnd->m_pOption && G_pControlWnd->m_pOption->m_PanelBusy;
            for (int id : clicks)
                guikit::Click(&d, id);
            guikit::Click(&d, result);
        });
    }
    ~TSLAnswer() { CDialog::SetModalObserver(nullptr); }
    TSLAnswer(const TSLAnswer&) = delete;
    TSLAnswer& operator=(const TSLAnswer&) = delete;

    static constexpr int kEnable = 1923;
    // Link, module ID, image, output and mode of each dialog opened.
    std::vector<std::vector<int>> opened;
    bool panelBusy = false;
};

} // namespace controlwnd_test
