// The Setup Group dialog: the tree of groups and module outputs, and its editing.
#include "params/setup_group.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "moduledb/tables/globals.h"
#include "moduledb/tables/model_names.h"
#include "platform/ddx.h"
#include "platform/input.h"
#include "startup/detection_state.h"

namespace {

// Positions in m_Icons, so they depend on the order in which OnInitDialog adds the icons.
constexpr int kGroupIcon = 4, kModuleIcon = 0, kDragIcon = 1;
constexpr UINT kFirstGroupCommand = 33248, kLastGroupCommand = 33307;
constexpr int kMinWidth = 330;

bool SubIdShown(int type) {
    return type == 19 || type == 20;
}

int Link() {
    // The result is used directly as an array index throughout the dialog, so an out-of-range
    // current link is pulled to the nearest valid slot.
    return std::clamp(G_V.G_nCom, 0, kLinkSlots - 1);
}

// Calls visit(id, sid) for every output of the modules found on the link, in discovery order.
template <class F> void ForEachFoundOutput(F visit) {
    const int link = Link();
    // Both the found count and each module's output count are clamped to their array sizes, and
    // ids outside the table are skipped, so visit receives pairs that can index the module tables.
    const int found = std::clamp<int>(G_FoundCount[link], 0, kModuleIDs);
    for (int k = 0; k < found; ++k) {
        const int id = G_FoundID[link][k];
        if (id < 0 || id >= kModuleIDs) continue;
        const int outputs = std::clamp<int>(G_Module[link][id].B_SubIdCount, 0, kOutputs);
        for (int sid = 0; sid < outputs; ++sid)
            visit(id, sid);
    }
}

bool FoundOnLink(int id) {
    const int link = Link();
    const int found = std::clamp<int>(G_FoundCount[link], 0, kModuleIDs);
    // Searches just the filled part of the list. Slots past the found count may hold stale ids and
    // must not match.
    return std::find(G_FoundID[link], G_FoundID[link] + found, id) != G_FoundID[link] + found;
}

} // namespace

D_SetupGroup::D_SetupGroup(CWnd* parent) : CDialog(IDD, parent) {}

D_SetupGroup::~D_SetupGroup() = default;

const MessageMap* D_SetupGroup::GetMessageMap() const {
    static const MessageMap map{
        CDialog::GetMessageMap(),
        {
            OnNotify<&D_SetupGroup::OnClickTree>(2096, NM_CLICK),
            OnNotify<&D_SetupGroup::OnRClickTree>(2096, NM_RCLICK),
            OnNotify<&D_SetupGroup::OnBeginDragTree>(2096, TVN_BEGINDRAG),
            OnMessage<WM_MOUSEMOVE, &D_SetupGroup::OnMouseMove>(),
            OnMessage<WM_LBUTTONUP, &D_SetupGroup::OnLButtonUp>(),
            OnMessage<WM_SIZE, &D_SetupGroup::OnSize>(),
            OnCommand<&D_SetupGroup::OnAllModulesInOneGroup>(2098),
            OnCommand<&D_SetupGroup::OnOneModulePerGroup>(2099),
            OnCommandRange<&D_SetupGroup::OnGroupCommand>(kFirstGroupCommand, kLastGroupCommand),
        }};
    return &map;
}

void D_SetupGroup::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDOK, m_OK);
    DDX_Control(pDX, IDCANCEL, m_Cancel);
    DDX_Control(pDX, 2099, m_OnePerGroup);
    DDX_Control(pDX, 2098, m_AllInOne);
    DDX_Control(pDX, 2096, m_Tree);
}

// Menu command ids do not follow group order, so the ranges are mapped piece by piece onto
// zero-based groups 0 to 59. For example 33307 gives 0, 33248 gives 1, 33255 gives 8, 33257 gives
// 9, 33256 gives 49 and 33306 gives 59. Ids outside the ranges give -1, which OnGroupCommand
// ignores.
int D_SetupGroup::GroupOfCommand(UINT id) {
    if (id == 33307) return 0;
    if (id >= 33248 && id <= 33255) return static_cast<int>(id - 33248) + 1;
    if (id >= 33257 && id <= 33296) return static_cast<int>(id - 33257) + 9;
    if (id == 33256) return 49;
    if (id >= 33297 && id <= 33306) return static_cast<int>(id - 33297) + 50;
    return -1;
}

void D_SetupGroup::ClearNodes() {
    // Forgets the handles without touching the tree. The caller deletes the tree items and inserts
    // the group nodes anew.
    for (SetupGroupNode& n : m_Nodes)
        n = {};
    std::fill(std::begin(m_GroupNode), std::end(m_GroupNode), nullptr);
}

void D_SetupGroup::InsertGroupNodes() {
    for (int g = 0; g < kGroupNodes; ++g) {
        m_GroupNode[g] = m_Tree.InsertItem("Group " + std::to_string(g + 1), kGroupIcon, kGroupIcon);
        m_Tree.SetItemState(m_GroupNode[g], TVIS_BOLD, TVIS_BOLD);
    }
}

HTREEITEM D_SetupGroup::InsertModuleNode(HTREEITEM group, int id, int sid, HTREEITEM after) {
    const int type = G_Module[Link()][id].I_Style;
    char head[40];
    // Numbers are shown from 1: id 2 with sid 1 gives "ID 03 - Subid 2 - ". The zero padding also
    // makes alphabetical order match ID order, which TVI_SORT relies on.
    int n = std::snprintf(head, sizeof head, "ID %.2d - ", id + 1);
    if (SubIdShown(type)) std::snprintf(head + n, sizeof head - n, "Subid %d - ", sid + 1);
    std::string text = head;
    GetModelName(id, sid, &text);
    return m_Tree.InsertItem(text, kModuleIcon, kModuleIcon, group, after);
}

BOOL D_SetupGroup::OnInitDialog() {
    CDialog::OnInitDialog();
    m_bChanged = FALSE;
    m_DragKind = 255;
    ClearNodes();
    std::fill(std::begin(m_GroupChanged), std::end(m_GroupChanged), 0);
    m_OpenHeader = G_GroupHeader;
    std::memcpy(m_OpenMembers, G_GroupMember, sizeof m_OpenMembers);

    m_Icons.Create(24, 16, ILC_COLOR24 | ILC_MASK, 6, 0);
    // The order gives the image indices: 451 becomes 0 (kModuleIcon), 453 becomes 1 (kDragIcon)
    // and 455 becomes 4 (kGroupIcon).
    for (UINT icon : {451u, 453u, 452u, 454u, 455u, 456u})
        m_Icons.Add(LoadIcon(icon));
    m_Tree.SetImageList(&m_Icons, TVSIL_NORMAL);
    m_Menu.LoadMenu(456);

    InsertGroupNodes();
    const int link = Link();
    // Groups beyond the 60 nodes are left out of the tree. OnOK carries their members over
    // separately.
    const int groups = std::min<int>(G_GroupHeader.groupCount, kGroupNodes);
    for (int g = 0; g < groups; ++g) {
        const int count = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
        for (int k = 0; k < count; ++k) {
            const tgroupmember& e = G_GroupMember[g][k];
            // Members on other links have no node here: OK keeps them as they are.
            if (e.linkIndex + 1 != link || e.id >= kModuleIDs || e.sid >= kOutputs) continue;
            const HTREEITEM node = InsertModuleNode(m_GroupNode[g], e.id, e.sid, TVI_LAST);
            // The record stores 0 for types that show no sub-ID, while its slot is still chosen by
            // the real one. With 60 slots per module, id 2 and sid 1 land in slot 121.
            const BYTE sid = SubIdShown(G_Module[link][e.id].I_Style) ? e.sid : BYTE{0};
            m_Nodes[e.id * 60 + e.sid] = {m_GroupNode[g], node, e.id, sid};
            m_Tree.Expand(node, TVE_EXPAND);
            m_Tree.Expand(m_GroupNode[g], TVE_EXPAND);
        }
    }
    m_Tree.SelectItem(m_GroupNode[0]);
    // OnSize does nothing until this is set, because a size message can arrive before the controls
    // are attached.
    m_bReady = TRUE;
    return TRUE;
}

SetupGroupNode* D_SetupGroup::FindNode(HTREEITEM module) {
    // Unused records hold a null handle, so without this test a null argument would match the
    // first empty record.
    if (!module) return nullptr;
    // Group handles are not in m_Nodes, so a null result for a real item means it is a group. The
    // mouse handlers use this to tell the two kinds apart.
    for (SetupGroupNode& n : m_Nodes)
        if (n.node == module) return &n;
    return nullptr;
}

HTREEITEM D_SetupGroup::NodeUnderCursor() {
    POINT at{};
    // The click notifications carry no position, so the cursor is read in screen coordinates and
    // converted to the tree's own for the hit test.
    GetCursorPos(&at);
    m_Tree.ScreenToClient(&at);
    return m_Tree.HitTest(at);
}

void D_SetupGroup::OnClickTree(NMHDR*, LRESULT* result) {
    if (HTREEITEM item = NodeUnderCursor()) m_Tree.SelectItem(item);
    if (result) *result = 0;
}

void D_SetupGroup::OnRClickTree(NMHDR*, LRESULT* result) {
    if (result) *result = 0;
    const HTREEITEM item = NodeUnderCursor();
    if (!item) return;
    m_Tree.SelectItem(item);
    // OnGroupCommand moves whatever is remembered here once a menu entry is chosen. Groups are
    // remembered too but open no menu.
    m_hCurrent = item;
    if (!FindNode(item)) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    if (CMenu* popup = m_Menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, this);
}

void D_SetupGroup::OnGroupCommand(UINT id) {
    const int g = GroupOfCommand(id);
    // A node that is no module is turned away inside MoveModuleToGroup.
    if (g >= 0 && m_hCurrent) MoveModuleToGroup(m_GroupNode[g], m_hCurrent);
}

void D_SetupGroup::OnBeginDragTree(NMHDR* header, LRESULT* result) {
    if (result) *result = 0;
    auto* n = reinterpret_cast<NMTREEVIEW*>(header);
    // 255 means no icon was swapped. It changes to 0 below when the node gets the drag icon, and
    // OnLButtonUp uses it to decide whether to put the module icon back.
    m_DragKind = 255;
    m_hCurrent = n->itemNew.hItem;
    m_Tree.SelectItem(m_hCurrent);
    const SetupGroupNode* record = FindNode(m_hCurrent);
    if (!record) return; // a group node is not dragged
    // CreateDragImage hands ownership to the caller, so m_pDragImage keeps the list alive until
    // the drop releases it.
    m_pDragImage.reset(m_Tree.CreateDragImage(m_hCurrent));
    if (!m_pDragImage) return;
    if (record->sid == 0 && FoundOnLink(record->id)) {
        m_DragKind = 0;
        m_Tree.SetItemImage(m_hCurrent, kDragIcon, kDragIcon);
    }
    m_bDragging = TRUE;
    m_hDropTarget = nullptr;
    m_pDragImage->BeginDrag(0, {0, -10});
    POINT at = n->ptDrag;
    m_Tree.ClientToScreen(&at);
    RECT w;
    GetWindowRect(&w);
    // Drag positions count from the window's outer top left corner, title bar and border included,
    // hence the subtraction of the window rectangle instead of client coordinates.
    CImageList::DragEnter(this, {at.x - w.left, at.y - w.top});
    // Without the capture, moves and the button release over the tree would go to the tree and the
    // drag would not end here.
    SetCapture();
    m_Tree.Invalidate();
}

void D_SetupGroup::OnMouseMove(UINT, CPoint point) {
    if (!m_bDragging) return;
    POINT screen{point.x, point.y};
    ClientToScreen(&screen);
    RECT w;
    GetWindowRect(&w);
    CImageList::DragMove({screen.x - w.left, screen.y - w.top});
    CImageList::DragShowNolock(TRUE);
    m_Tree.SetItemState(m_hCurrent, 0, TVIS_SELECTED);
    RECT tree;
    m_Tree.GetWindowRect(&tree);
    ScreenToClient(&tree);
    const HTREEITEM hit = m_Tree.HitTest({point.x - tree.left, point.y - tree.top});
    // Over empty space the last target is kept, so a release there still drops into the group last
    // highlighted.
    if (!hit) return;
    // Hovering over a module counts as hovering over its group, so the target is a group node.
    m_hDropTarget = FindNode(hit) ? m_Tree.GetParentItem(hit) : hit;
    m_Tree.SelectItem(m_hDropTarget);
    m_Tree.SelectDropTarget(m_hDropTarget);
    m_Tree.Invalidate();
}

void D_SetupGroup::OnLButtonUp(UINT, CPoint) {
    if (!m_bDragging) return;
    if (m_DragKind == 0) m_Tree.SetItemImage(m_hCurrent, kModuleIcon, kModuleIcon);
    m_bDragging = FALSE;
    // The drag image is taken down and the capture released before the tree changes, so that the
    // image does not spoil the redraw.
    CImageList::DragLeave(this);
    CImageList::EndDrag();
    ReleaseCapture();
    m_pDragImage.reset();
    m_Tree.SelectDropTarget(nullptr);
    // A drag that never reached an item has a null target and moves nothing.
    if (m_hDropTarget && !FindNode(m_hDropTarget)) MoveModuleToGroup(m_hDropTarget, m_hCurrent);
    m_Tree.Invalidate();
}

void D_SetupGroup::MoveModuleToGroup(HTREEITEM group, HTREEITEM module) {
    SetupGroupNode* record = FindNode(module);
    // A drop onto the module's own group returns here, before m_bChanged is set, so it does not
    // make OK rewrite the modules.
    if (!record || record->group == group) return;
    const auto index = [this](HTREEITEM g) {
        // A handle that is not found yields the array's length, which is why the results are
        // compared with kGroupNodes.
        return static_cast<int>(std::find(std::begin(m_GroupNode), std::end(m_GroupNode), g) - m_GroupNode);
    };
    const int from = index(record->group), to = index(group);
    if (to >= kGroupNodes) return;
    if (from < kGroupNodes) m_GroupChanged[from] = 1;
    // A tree item cannot be moved to another parent, so it is deleted and built again from the id
    // and sid in the record. Its old handle is dead from here on, and both the record and
    // m_hCurrent must take the new one.
    m_Tree.DeleteItem(module);
    record->node = InsertModuleNode(group, record->id, record->sid, TVI_SORT);
    record->group = group;
    if (m_hCurrent == module) m_hCurrent = record->node;
    m_Tree.Expand(group, TVE_EXPAND);
    m_bChanged = TRUE;
    // Both the group left and the group joined are marked. OnOK clears preset files for the
    // members of marked groups.
    m_GroupChanged[to] = 1;
}

void D_SetupGroup::Regroup(bool onePerGroup) {
    m_bChanged = TRUE;
    // Deleting the items makes every stored handle invalid, so the drag and current handles and
    // all the records are reset before anything is inserted.
    m_Tree.DeleteAllItems();
    m_DragKind = 255;
    m_hCurrent = m_hDropTarget = nullptr;
    ClearNodes();
    InsertGroupNodes();
    int n = 0;
    ForEachFoundOutput([&](int id, int sid) {
        // With more outputs than nodes the rest share the last group: of 65 outputs, numbers 60 to
        // 65 all go to Group 60.
        const HTREEITEM group = m_GroupNode[onePerGroup ? std::min(n, kGroupNodes - 1) : 0];
        const HTREEITEM node = InsertModuleNode(group, id, sid, TVI_LAST);
        const BYTE shown = SubIdShown(G_Module[Link()][id].I_Style) ? static_cast<BYTE>(sid) : BYTE{0};
        m_Nodes[id * 60 + sid] = {group, node, static_cast<BYTE>(id), shown};
        if (onePerGroup) m_Tree.Expand(group, TVE_EXPAND);
        ++n;
    });
    if (!onePerGroup) m_Tree.Expand(m_GroupNode[0], TVE_EXPAND);
    m_Tree.SelectItem(m_GroupNode[0]);
    m_Tree.Invalidate();
    m_Tree.SetFocus();
}

void D_SetupGroup::OnAllModulesInOneGroup() {
    Regroup(false);
}

void D_SetupGroup::OnOneModulePerGroup() {
    Regroup(true);
}

void D_SetupGroup::OnSize(UINT, int cx, int cy) {
    if (!m_bReady) return;
    RECT w;
    GetWindowRect(&w);
    // Widening the window sends another WM_SIZE, and that nested call does the layout, so this one
    // stops after MoveWindow.
    if (w.right - w.left < kMinWidth) {
        MoveWindow(w.left, w.top, kMinWidth, w.bottom - w.top);
        return; // the new size comes back here
    }
    RECT tree;
    m_Tree.GetWindowRect(&tree);
    ScreenToClient(&tree);
    m_Tree.MoveWindow(tree.left, tree.top, (w.right - w.left) - 29, cy - 120);
    // Starts inverted so that the first button sets both edges. The loop then widens the span to
    // the outermost edges of the two centred buttons: cx = 320 and a width of 120 put one from 100
    // to 220.
    int spanLeft = cx, spanRight = 0;
    for (auto [button, above] : {std::pair<CButton*, int>{&m_AllInOne, 101}, {&m_OnePerGroup, 73}}) {
        RECT r;
        button->GetWindowRect(&r);
        const int width = r.right - r.left;
        const int left = (cx - width) / 2;
        button->MoveWindow(left, cy - above, width, 21);
        spanLeft = std::min(spanLeft, left);
        spanRight = std::max(spanRight, left + width);
    }
    RECT ok, cancel;
    m_OK.GetWindowRect(&ok);
    m_Cancel.GetWindowRect(&cancel);
    // OK lines up with the left edge of the span and Cancel ends at its right edge. Both keep
    // their width.
    m_OK.MoveWindow(spanLeft, cy - 34, ok.right - ok.left, 23);
    m_Cancel.MoveWindow(spanRight - (cancel.right - cancel.left), cy - 34, cancel.right - cancel.left, 23);
    Invalidate();
}
