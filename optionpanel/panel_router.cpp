// The panel's command router: the trace, the ID and sub-ID radios, the group-member keys, the move
// to another group on the enable pass, and the click mark cleared after every command.
#include <cstdio>

#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/module_panel_fields.h"
#include "optionpanel/option_panel.h"
#include "selection_support.h"

using namespace selection;

namespace {

constexpr UINT kIDRadioLast = 1015;
constexpr UINT kMemberKeyFirst = 33187, kMemberKeyLast = 33201;
constexpr UINT kSubIDRadioLast = 1703;
constexpr UINT kSetToFirst = 32972;
constexpr int kNoMark = 5;

void ClearClickMark(int link, int id) {
    tpanelfields& f = G_ModulePanelFields[link][id];
    if (!f.I_ClickMarked) return;
    const int image = f.I_ClickMarkImage;
    if (image >= 0 && image < kImagesPerOutput)
        if (W_ImageWnd* w = G_pImageWnd[link][id][0][image]) w->m_ClickMark = 0;
    f.I_ClickMarked = 0;
    f.I_ClickMarkImage = kNoMark;
}

} // namespace

BOOL D_Option::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    char line[24];
    std::snprintf(line, sizeof line, "OWnd %d", int(id));
    TraceDataEx(0, line, 0, nullptr, 0);
    const int link = G_V.G_nCom;
    if (ValidModule(link, G_V.G_nID)) {
        if (code == CN_COMMAND && id >= UINT(kFirstIDRadio) && id <= kIDRadioLast) {
            CheckRadioButton(kFirstIDRadio, kIDRadioLast, int(id));
            SelectModuleID(int(id));
        } else if (code == CN_COMMAND && id >= kMemberKeyFirst && id <= kMemberKeyLast) {
            SelectGroupMemberByKey(int(id - kMemberKeyFirst));
        } else if (code == CN_COMMAND && id >= UINT(kFirstSubIDRadio) && id <= kSubIDRadioLast) {
            CheckRadioButton(kFirstSubIDRadio, kSubIDRadioLast, int(id));
            SelectSubID(int(id) - kFirstSubIDRadio, 1);
        } else if (G_IsSystem_agi != 0 && id >= kSetToFirst && id <= kSetToFirst + G_GroupHeader.groupCount) {
            // The enable query that comes before the command; the queries of an opening menu carry the
            // menu and move nothing.
            const auto* ui = static_cast<const CCmdUI*>(extra);
            if (G_LinkInUse[link] == 1 && code == CN_UPDATE_COMMAND_UI &&
                (ui == nullptr || ui->m_pMenu == nullptr))
                MoveModuleToGroup(int(id - kSetToFirst));
        }
        if (ValidModule(G_V.G_nCom, G_V.G_nID)) ClearClickMark(G_V.G_nCom, G_V.G_nID);
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// Ctrl+n: the first member of the current group with module ID `moduleId`; none, nothing.
void D_Option::SelectGroupMemberByKey(int moduleId) {
    const int g = G_CurGroup.current;
    for (int k = 0; k < Members(g); ++k) {
        if (G_GroupMember[g][k].id != moduleId) continue;
        const int link = G_V.G_nCom, id = G_V.G_nID, out = Output(G_V.G_nSID);
        const tmodule& cur = G_Module[link][id];
        const int slot = cur.B_FullScreenImage[out];
        if (cur.B_FullScreen[out] == 1 && slot >= 0 && slot < Images(cur, out))
            if (W_ImageWnd* w = G_pImageWnd[link][id][out][slot]) w->ToggleFullScreen(0);
        CheckRadioButton(kFirstIDRadio, kIDRadioLast, kFirstIDRadio + moduleId);
        SelectModuleID(moduleId + 1);
        return;
    }
}
