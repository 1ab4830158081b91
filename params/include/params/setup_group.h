// "Setup Group": the modules of the current link regrouped in a tree of 60 groups, by drag and drop,
// a popup menu or two buttons. OK rebuilds the group table from the tree, checks the groups' output
// modes, writes "System.agi" and "Module.sys" to every member and its PC mirror, optionally resets
// all outputs to 1024x768@60Hz, and shows the new groups on the Option panel.
#pragma once

#include <memory>

#include "moduledb/groups/group_table.h"
#include "moduledb/tables/module_table.h"
#include "platform/common_controls.h"
#include "platform/dialog.h"
#include "platform/image_list.h"
#include "platform/menu.h"

// The node of one module output: its group node, its own node, module ID and sub-ID (0 for types
// other than 19 and 20).
struct SetupGroupNode {
    HTREEITEM group = nullptr;
    HTREEITEM node = nullptr;
    BYTE id = 0;
    BYTE sid = 0;
};

class D_SetupGroup : public CDialog {
  public:
    static constexpr UINT IDD = 448;
    static constexpr int kGroupNodes = 60;
    static constexpr int kNodeSlots = kModuleIDs * 60; // index module ID x 60 + sub-ID

    explicit D_SetupGroup(CWnd* parent);
    ~D_SetupGroup() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    const MessageMap* GetMessageMap() const override;

    void MoveModuleToGroup(HTREEITEM group, HTREEITEM module);
    // The record of a module node, from the node table; null for a group node or none.
    SetupGroupNode* FindNode(HTREEITEM module);
    // The popup entry's group index (0-based) of a command of menu 456; -1 for another command.
    static int GroupOfCommand(UINT id);

    SetupGroupNode m_Nodes[kNodeSlots];
    HTREEITEM m_GroupNode[kGroupNodes] = {};
    HTREEITEM m_hCurrent = nullptr;
    HTREEITEM m_hDropTarget = nullptr;
    std::unique_ptr<CImageList> m_pDragImage;
    CImageList m_Icons;
    BOOL m_bDragging = FALSE;
    BYTE m_DragKind = 255; // 0: the sub-ID 0 node of a module of the link
    BOOL m_bReady = FALSE;
    BOOL m_bChanged = FALSE;
    tgroupheader m_OpenHeader{};
    tgroupmembers m_OpenMembers{};
    BYTE m_GroupChanged[kGroupNodes] = {};
    CMenu m_Menu; // 456
    CButton m_OK, m_Cancel, m_OnePerGroup, m_AllInOne;
    CTreeCtrl m_Tree; // 2096

  private:
    void OnClickTree(NMHDR* header, LRESULT* result);
    void OnRClickTree(NMHDR* header, LRESULT* result);
    void OnBeginDragTree(NMHDR* header, LRESULT* result);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnSize(UINT type, int cx, int cy);
    void OnAllModulesInOneGroup();
    void OnOneModulePerGroup();
    void OnGroupCommand(UINT id);

    void ClearNodes();
    void InsertGroupNodes();
    HTREEITEM InsertModuleNode(HTREEITEM group, int id, int sid, HTREEITEM after);
    // Both buttons: every output of the link's modules, in Group 1 or one per group.
    void Regroup(bool onePerGroup);
    HTREEITEM NodeUnderCursor();
};
