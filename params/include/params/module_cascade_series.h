// "DVI Switch & Module Cascade Series" (dialog 378): the cascade series of the current group drawn as a
// column of modules, reordered, reversed and swapped end for end, with each module's Cascade In switch
// and the group's circular mode. Edits change the series and the switches at once; Update and OK send
// the switches and show the windows of the new arrangement; Cancel restores and re-sends the opening
// state.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "moduledb/groups/group_table.h"
#include "moduledb/tables/module_table.h"
#include "platform/dc.h"
#include "platform/dialog.h"

// A module that can cascade: family 15; type 17 from 0x20071001 without sub-type bit 3; type 18 with
// sub-type bit 7.
bool CanCascade(int link, int id);

class D_ModuleCascadeSeries : public CDialog {
  public:
    static constexpr UINT IDD = 378;
    static constexpr int kMaxSeries = 15; // entries of a group's series

    explicit D_ModuleCascadeSeries(CWnd* parent);
    ~D_ModuleCascadeSeries() override;

    // False (with its message shown) when the group cannot have a series: more than 15 members or an
    // index beyond the series table. The opener then does not run the dialog.
    static bool GroupHasSeries(int group);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    const MessageMap* GetMessageMap() const override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

    int Length() const;
    bool Direction() const; // true: entry 0 at the top
    int EntryOfRow(int row) const;
    int CascadeBox(int row) const { return row == 0 ? 1903 : 1998 + 2 * row; }
    int DviBox(int row) const { return row == 0 ? 1918 : 1999 + 2 * row; }
    RECT ItemRect(int id) const;
    bool OnUpdate();

    int m_Group = 0, m_Link = 0, m_Rows = 0, m_Selected = 0, m_RowTop = 0;
    bool m_CircularBarred = false;

  private:
    struct Saved {
        BYTE cascade, ostrell;
        int isOpen;
        double rates[8];
        bool touched;
    };

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMoveUp();
    void OnMoveDown();
    void OnSwapInOut();
    void OnReverseOrder();
    void OnAllCascadeInOn();
    void OnAllCascadeInOff();
    void OnCircularMode();
    void OnUpdateButton();

    tmodule& Module(int entry) const;
    void ApplySwitches();
    void RefreshSwitches();
    void CircularCheck();
    int OpenSwitches() const;
    void EndLabels();
    void ArrowStates();
    void AllCascadeIn(bool on);
    void ShowWindows();
    // Visits (visit index, module ID, sub-ID) of the group's first series-length members that name a
    // module; entries naming none are passed over and take no index.
    template <class F> void ForEachMember(F visit) const {
        const int n = std::clamp<int>(G_GroupHeader.memberCount[m_Group], 0, kMaxGroupMembers);
        int visited = 0;
        for (int k = 0; k < n && visited < Length(); ++k) {
            const tgroupmember& e = G_GroupMember[m_Group][k];
            if (e.id < kModuleIDs && e.sid < kOutputs) visit(visited++, int(e.id), int(e.sid));
        }
    }

    std::vector<BYTE> m_SavedSoftwareInf, m_SavedNameTable;
    BYTE m_SavedCircular = 0;
    std::vector<Saved> m_Saved;
    std::vector<std::unique_ptr<CButton>> m_Boxes;
    CBitmap m_Module;
};
