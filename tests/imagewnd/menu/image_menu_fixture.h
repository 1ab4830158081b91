// Image windows of modules on an emulated board, for the image menu and its "Size" cascade: the
// menu is opened by WM_CONTEXTMENU at a client point and its items are read back by id or position.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "../crop/crop_swap_fixture.h"
#include "imagewnd/menu/image_menu.h"
#include "moduledb/tables/vga_source_names.h"
#include "zolemu/status_answers.h"

namespace imagewnd_test {

class ImageMenuTest : public CropSwap {
  protected:
    void TearDown() override {
        ClearVgaSourceNames();
        G_NoSignalSizeReferto = 1;
        CropSwap::TearDown();
    }
    // Opens the image menu of the window at a client point (nothing is chosen) and returns the
    // tracked sub-popup.
    static CMenu* Open(W_ImageWnd* w, POINT client = {20, 20}) {
        CPoint p(client.x, client.y);
        w->ClientToScreen(&p);
        w->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w->GetSafeHwnd()), MAKELPARAM(p.x, p.y));
        guikit::ProcessEvents();
        return w->m_pImagePopup;
    }
    // The signal query is answered with these types (the board's other answers as before).
    void AnswerSignalTypes(int id, int style, std::vector<uint8_t> types) {
        zolemu::StatusModule s;
        s.style = static_cast<uint8_t>(style);
        s.signal = std::move(types);
        status.SetModule(id, s);
        emu.SetHandler([this](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            if (auto r = status.Answer(f)) return r;
            return model.Answer(f);
        });
    }
    static bool Grey(CMenu* p, UINT item, UINT by = MF_BYCOMMAND) {
        const UINT s = p->GetMenuState(item, by);
        return s != kMenuFailed && (s & MF_GRAYED);
    }
    static bool Checked(CMenu* p, UINT item, UINT by = MF_BYCOMMAND) {
        const UINT s = p->GetMenuState(item, by);
        return s != kMenuFailed && (s & MF_CHECKED);
    }
    // "grey", "check", "grey check" or "" for a present item; "absent" when the popup lacks it.
    static std::string State(CMenu* p, UINT item, UINT by = MF_BYCOMMAND) {
        const UINT s = p->GetMenuState(item, by);
        if (s == kMenuFailed) return "absent";
        std::string out = (s & MF_GRAYED) ? "grey" : "";
        if (s & MF_CHECKED) out += out.empty() ? "check" : " check";
        return out;
    }
    static std::string Text(CMenu* p, UINT item) { return p->GetMenuString(item, MF_BYCOMMAND); }

    zolemu::StatusAnswers status;
};

} // namespace imagewnd_test
