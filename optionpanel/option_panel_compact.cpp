// The compact panel of product modes 2 and 3: no group, ID or sub-ID choice, the first image rows
// under the link box and the buttons in rows below them.
#include <vector>

#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

namespace {

constexpr int kNarrower = 100;
constexpr int kRowHeight = 20;
constexpr int kRowGap = 6;
constexpr int kBottomMargin = 10;
constexpr int kLeft = 4, kRight = 169, kSplitLeft = 84, kSplitRight = 89;

} // namespace

void D_Option::LayOutCompact() {
    const bool brennic = G_ProductMode == 3;
    auto item = [this](int id) { return GetDlgItem(id); };
    auto hide = [&](int id) { item(id)->ShowWindow(SW_HIDE); };
    auto rectOf = [&](int id) {
        RECT r;
        item(id)->GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    };
    auto place = [&](int id, int left, int top, int right, int bottom) {
        item(id)->MoveWindow(left, top, right - left, bottom - top);
    };

    for (int id :
         {1206, 1207, kSubIDBox, kButtonBox, kGroupCombo, kGroupBox, kSelectIDBox, kTree, 2114, 1379})
        hide(id);
    for (int i = 0; i < 4; ++i)
        hide(kFirstSubIDRadio + i);
    for (int i = 0; i < 15; ++i)
        hide(kFirstIDRadio + i);

    RECT client;
    GetClientRect(&client);
    const int width = client.Width() - kNarrower;

    // The status line across the narrowed panel, the link box under it.
    const RECT status = rectOf(kStatusLine);
    place(kStatusLine, kLeft, status.top, width - kLeft, status.bottom);
    const RECT linkBox = rectOf(kLinkBox);

    // The switch block moves up under the link box with the rows it keeps.
    const int keptRows = brennic ? 1 : 4;
    const RECT box = rectOf(kSwitchBox);
    const int rowStep = rectOf(RaiseButtonId(2)).top - rectOf(RaiseButtonId(1)).top;
    const int dy = linkBox.bottom + kRowGap - box.top;
    const int boxBottom = box.bottom + dy - (4 - keptRows) * rowStep;
    place(kSwitchBox, kLeft, box.top + dy, kRight, boxBottom);
    std::vector<int> moved{2113, 1378};
    for (int n = 1; n <= kSlots; ++n) {
        const int row[] = {RaiseButtonId(n), WindowSwitchId(n), LabelSwitchId(n), ImageNameId(n)};
        hide(ImageNameId(n)); // the label statics stand in their place
        for (int id : row) {
            if (n <= keptRows)
                moved.push_back(id);
            else
                hide(id);
        }
    }
    for (int id : moved) {
        const RECT r = rectOf(id);
        place(id, r.left, r.top + dy, r.right, r.bottom + dy);
    }

    // The buttons, one row after another.
    int top = boxBottom + kRowGap;
    auto row = [&](int left, int right) {
        place(left, kLeft, top, kSplitLeft, top + kRowHeight);
        place(right, kSplitRight, top, kRight, top + kRowHeight);
        top += kRowHeight + kRowGap;
    };
    auto wide = [&](int id) {
        place(id, kLeft, top, kRight, top + kRowHeight);
        top += kRowHeight + kRowGap;
    };
    row(1035, 1036);
    if (!brennic) {
        row(1018, 1146);
        wide(1055);
        wide(1056);
        wide(1366);
    } else {
        wide(1018);
        for (int id : {1146, 1055, 1056})
            hide(id);
        if (G_Module[G_V.G_nCom][G_V.G_nID].B_SubType == 120)
            wide(1366);
        else
            hide(1366);
        wide(2236);
        item(2236)->ShowWindow(SW_SHOW);
    }
    const int height = top - kRowGap + kBottomMargin;

    RECT window;
    GetWindowRect(&window);
    const int frameW = window.Width() - client.Width(), frameH = window.Height() - client.Height();
    MoveWindow(window.left, window.top, width + frameW, height + frameH);
    m_PanelWidth = static_cast<WORD>(width);
}
