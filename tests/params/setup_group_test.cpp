// The Setup Group dialog against emulated modules on one link: the tree at opening, moves by real
// mouse input and the popup, both buttons, the questions of OK and its writes at the emulator and on
// disk (System.agi checked by an independent reader), the panel's new groups and the sizing.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../controlwnd/module_params_fixture.h"
#include "command_output.h"
#include "common/temp_dir.h"
#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/model_names.h"
#include "moduledb/tables/module_sys.h"
#include "params/setup_group.h"
#include "startup/detection_state.h"

namespace setup_group_tests {
namespace {

using controlwnd_test::kLink;

// The System.agi image as the independent reader sees it: "size N", "length L", "crc ok|bad".
std::string ReadSystemAgi(const std::vector<uint8_t>& image, bool little) {
    const TempDir dir;
    const std::string path = dir.file("setup_group_agi.bin");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size());
    return Output(std::string(DEBIAN_PYTHON) + " " + QUILLON_SOURCE_DIR +
                  "/tests/moduledb/read_module_file.py '" + path + "' " + (little ? "little" : "big"));
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

std::string Model(int id, int sid) {
    std::string name;
    GetModelName(id, sid, &name);
    return name;
}

// The preset loads of the group resets, not run.
class NoLoads : public PresetFileHost {
  public:
    void LoadPresetFile(const std::string&, int) override {}
};

class SetupGroup : public controlwnd_test::ModuleParams {
  protected:
    void SetUp() override {
        ModuleParams::SetUp();
        SetUserDialogAnswerer([this](const UserDialogRequest& r) {
            boxes.push_back(r);
            UserDialogAnswer a;
            if (r.kind == UserDialogRequest::PopupMenu) a.result = 0;
            if (!answers.empty()) {
                a.result = answers.front();
                answers.pop_front();
            }
            return a;
        });
    }
    // A module on both links with that many outputs.
    tmodule& Module(int id, int type, int outputs = 1) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        tmodule& m = Add(id, type, outputs);
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        model.SetModule(id, s);
        twinModel.SetModule(id, s);
        store.SetStyle(id, static_cast<uint8_t>(type));
        return m;
    }
    void Join(int g, int id, int sid = 0) {
        SetGroupMember(static_cast<BYTE>(g), static_cast<BYTE>(id), static_cast<BYTE>(sid), kLink);
        G_Module[kLink][id].B_GroupIndex[sid] = static_cast<BYTE>(g);
    }
    // Module 0 of that type in group 1, a TEQ module at ID 2 with both outputs in group 2 and an
    // Ostrell at ID 5 in group 3.
    void MixedLink(int type0) {
        Module(0, type0);
        Module(2, 19, 2);
        Module(5, 18);
        Window();
        Join(0, 0);
        Join(1, 2, 0);
        Join(1, 2, 1);
        Join(2, 5);
    }
    // The texts of the children of group node g.
    static std::vector<std::string> Children(D_SetupGroup& d, int g) {
        std::vector<std::string> out;
        for (HTREEITEM c = d.m_Tree.GetChildItem(d.m_GroupNode[g]); c; c = d.m_Tree.GetNextSiblingItem(c))
            out.push_back(d.m_Tree.GetItemText(c));
        return out;
    }
    static HTREEITEM Child(D_SetupGroup& d, int g, int k = 0) {
        HTREEITEM c = d.m_Tree.GetChildItem(d.m_GroupNode[g]);
        while (c && k-- > 0)
            c = d.m_Tree.GetNextSiblingItem(c);
        return c;
    }
    // The centre of a node on the screen.
    static QPoint At(D_SetupGroup& d, HTREEITEM item) {
        d.m_Tree.EnsureVisible(item);
        guikit::ProcessEvents();
        RECT r;
        d.m_Tree.GetItemRect(item, &r, TRUE);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        d.m_Tree.ClientToScreen(&p);
        return {p.x, p.y};
    }
    // A left-button drag from one node to another by real mouse input; `before` runs before the release.
    static void Drag(D_SetupGroup& d, HTREEITEM from, HTREEITEM to,
                     const std::function<void()>& before = {}) {
        const QPoint a = At(d, from), b = At(d, to);
        guikit::MousePress(&d, a);
        for (int k = 1; k <= 4; ++k) {
            guikit::MouseMove(&d, a + (b - a) * k / 4);
            guikit::ProcessEvents();
        }
        if (before) before(); // before the release
        guikit::MouseRelease(&d, b);
        guikit::ProcessEvents();
    }
    // Runs the dialog under the window; the script ends it.
    INT_PTR Run(const std::function<void(D_SetupGroup&)>& script, bool* leftOpen = nullptr) {
        D_SetupGroup d(G_pControlWnd);
        return guikit::RunModal(
            d, [&](CDialog& dlg) { script(static_cast<D_SetupGroup&>(dlg)); }, leftOpen);
    }
    std::vector<std::string> Questions() const {
        std::vector<std::string> out;
        for (const auto& b : boxes)
            if (b.kind == UserDialogRequest::MessageBox) out.push_back(b.caption + ": " + b.text);
        return out;
    }

    // The file writes and burns of module id at the emulator: "write <sid> <name>", "burn <sid>".
    std::vector<std::string> Events(int id) {
        std::vector<std::string> out;
        for (const zolemu::FileEvent& e : store.FileEvents()) {
            if (e.id != id) continue;
            if (e.kind == zolemu::FileEvent::Write)
                out.push_back("write " + std::to_string(e.sid) + " " + e.name);
            if (e.kind == zolemu::FileEvent::Burn) out.push_back("burn " + std::to_string(e.sid));
            if (e.kind == zolemu::FileEvent::StoreSetting)
                out.push_back("store " + std::to_string(e.sid) + " " + e.name);
            if (e.kind == zolemu::FileEvent::Delete)
                out.push_back("delete " + std::to_string(e.sid) + " " + e.name);
        }
        return out;
    }

    // ID 1 in group 1, ID 2 in group 70 and ID 5 of link 2 in group 1: the tree shows only the first.
    void UnshownMembers() {
        Module(0, 17);
        Module(1, 17);
        G_Module[2][4].I_Style = 17;
        Window();
        Join(0, 0);
        SetGroupMember(0, 4, 0, 2); // on link 2
        Join(69, 1);                // group 70
    }

    std::deque<int> answers;
};

constexpr const char* kWarning =
    "WARNING: This action will be removing relevant settings and preset files of the "
    "module!! Press OK to continue...";

TEST_F(SetupGroup, OpensWithSixtyBoldGroupsAndANodePerMemberOutput) {
    MixedLink(17);
    Run([&](D_SetupGroup& d) {
        int roots = 0;
        for (HTREEITEM g = d.m_Tree.GetRootItem(); g; g = d.m_Tree.GetNextSiblingItem(g), ++roots) {
            EXPECT_EQ(d.m_Tree.GetItemText(g), "Group " + std::to_string(roots + 1));
            EXPECT_EQ(d.m_Tree.GetItemState(g, TVIS_BOLD), TVIS_BOLD);
        }
        EXPECT_EQ(roots, 60);
        EXPECT_EQ(Children(d, 0), std::vector<std::string>{"ID 01 - " + Model(0, 0)});
        EXPECT_EQ(Children(d, 1), (std::vector<std::string>{"ID 03 - Subid 1 - " + Model(2, 0),
                                                            "ID 03 - Subid 2 - " + Model(2, 1)}));
        EXPECT_EQ(Children(d, 2), std::vector<std::string>{"ID 06 - " + Model(5, 0)});
        EXPECT_TRUE(Children(d, 3).empty());
        EXPECT_EQ(d.m_Tree.GetSelectedItem(), d.m_GroupNode[0]);
        guikit::SaveScreenshot(&d, "setup_group_opened");
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(SetupGroup, AnEmptyTableOpensAsSixtyEmptyGroups) {
    Module(0, 17);
    Window();
    Run([&](D_SetupGroup& d) {
        EXPECT_EQ(d.m_Tree.GetCount(), 60u);
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(SetupGroup, ThePopupMovesToTheGroupItNames) {
    Module(0, 17);
    Window();
    Join(0, 0);
    struct Entry {
        UINT command;
        int group;
    };
    Run([&](D_SetupGroup& d) {
        guikit::SavePopupScreenshot(d.m_Menu.GetSubMenu(0), &d, At(d, Child(d, 0)), "setup_group_popup_456");
        for (const Entry e : {Entry{33256, 49}, Entry{33297, 50}, Entry{33307, 0}, Entry{33255, 8},
                              Entry{33257, 9}, Entry{33306, 59}}) {
            HTREEITEM node = nullptr;
            for (int g = 0; g < 60 && !node; ++g)
                node = Child(d, g);
            answers.push_back(static_cast<int>(e.command));
            guikit::MousePress(&d, At(d, node), Qt::RightButton);
            guikit::MouseRelease(&d, At(d, node), Qt::RightButton);
            guikit::ProcessEvents();
            EXPECT_EQ(Children(d, e.group).size(), 1u) << e.command;
            EXPECT_EQ(D_SetupGroup::GroupOfCommand(e.command), e.group);
        }
        EXPECT_EQ(boxes.back().kind, UserDialogRequest::PopupMenu);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(G_GroupHeader.memberCount[0], 1) << "Cancel changes nothing";
}

TEST_F(SetupGroup, ARightClickOnAGroupNodeOpensNoPopup) {
    Module(0, 17);
    Window();
    Join(0, 0);
    Run([&](D_SetupGroup& d) {
        guikit::MousePress(&d, At(d, d.m_GroupNode[1]), Qt::RightButton);
        guikit::MouseRelease(&d, At(d, d.m_GroupNode[1]), Qt::RightButton);
        guikit::ProcessEvents();
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(d.m_Tree.GetSelectedItem(), d.m_GroupNode[1]);
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(SetupGroup, DragAndDrop) {
    Module(0, 17);
    Module(1, 17);
    Window();
    Join(0, 0);
    Join(1, 1);
    Run([&](D_SetupGroup& d) {
        // A group node is not dragged.
        Drag(d, d.m_GroupNode[0], d.m_GroupNode[3]);
        EXPECT_FALSE(d.m_bDragging);
        EXPECT_EQ(Children(d, 0).size(), 1u);
        EXPECT_TRUE(Children(d, 3).empty());
        // A drop on the own group changes nothing.
        Drag(d, Child(d, 0), d.m_GroupNode[0]);
        EXPECT_FALSE(d.m_bChanged);
        EXPECT_EQ(Children(d, 0).size(), 1u);
        // Onto another group's module node: into that group, in sorted order.
        int dragIcon = -1, selected = -1;
        Drag(d, Child(d, 0), Child(d, 1), [&] {
            EXPECT_TRUE(d.m_bDragging);
            EXPECT_EQ(d.m_hDropTarget, d.m_GroupNode[1]) << "a module node's group is the target";
            d.m_Tree.GetItemImage(d.m_hCurrent, dragIcon, selected);
            EXPECT_NE(CImageList::DragWindow(), nullptr);
        });
        EXPECT_EQ(dragIcon, 1) << "the sub-ID 0 node of a module of the link";
        EXPECT_TRUE(d.m_bChanged);
        EXPECT_TRUE(Children(d, 0).empty());
        EXPECT_EQ(Children(d, 1),
                  (std::vector<std::string>{"ID 01 - " + Model(0, 0), "ID 02 - " + Model(1, 0)}));
        EXPECT_EQ(d.m_GroupChanged[0], 1);
        EXPECT_EQ(d.m_GroupChanged[1], 1);
        EXPECT_FALSE(d.m_bDragging);
        EXPECT_EQ(CImageList::DragWindow(), nullptr);
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(SetupGroup, OneModulePerGroupFillsTheFirstGroupsAndOkWritesThem) {
    Module(0, 17);
    Module(2, 15);
    Module(5, 13);
    Window();
    Join(0, 0);
    Join(0, 2);
    Join(1, 5);
    const INT_PTR r = Run([&](D_SetupGroup& d) {
        guikit::Click(&d, 2099);
        EXPECT_EQ(Children(d, 0), std::vector<std::string>{"ID 01 - " + Model(0, 0)});
        EXPECT_EQ(Children(d, 1), std::vector<std::string>{"ID 03 - " + Model(2, 0)});
        EXPECT_EQ(Children(d, 2), std::vector<std::string>{"ID 06 - " + Model(5, 0)});
        guikit::SaveScreenshot(&d, "setup_group_one_per_group");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(r, IDOK);
    ASSERT_EQ(G_GroupHeader.groupCount, 3);
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(G_GroupHeader.memberCount[g], 1) << g;
        EXPECT_EQ(G_GroupMember[g][0].id, (std::array<int, 3>{0, 2, 5}[g])) << g;
    }
    EXPECT_EQ(G_Module[kLink][5].B_GroupIndex[0], 2);
    EXPECT_EQ(Questions(), std::vector<std::string>{kWarning});
}

// Modules in no group at opening are grouped by either button: a link without groups can be grouped.
TEST_F(SetupGroup, ALinkWithoutGroupsIsGroupedByAButton) {
    Module(0, 17);
    Module(1, 17);
    Window();
    Run([&](D_SetupGroup& d) {
        guikit::Click(&d, 2098);
        EXPECT_EQ(Children(d, 0).size(), 2u);
        // And a node placed by a button moves like any other.
        answers.push_back(33248); // "Group 2"
        guikit::MousePress(&d, At(d, Child(d, 0, 1)), Qt::RightButton);
        guikit::MouseRelease(&d, At(d, Child(d, 0, 1)), Qt::RightButton);
        guikit::ProcessEvents();
        guikit::Click(&d, IDOK);
    });
    ASSERT_EQ(G_GroupHeader.groupCount, 2);
    EXPECT_EQ(G_GroupMember[0][0].id, 0);
    EXPECT_EQ(G_GroupMember[1][0].id, 1);
}

TEST_F(SetupGroup, OkWithoutAChangeClosesWithoutWriting) {
    Module(0, 17);
    Window();
    Join(0, 0);
    EXPECT_EQ(Run([&](D_SetupGroup& d) { guikit::Click(&d, IDOK); }), IDOK);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_EQ(G_IsSystem_agi, 0);
}

TEST_F(SetupGroup, CancelAtTheWarningKeepsTheDialogOpen) {
    Module(0, 17);
    Window();
    Join(0, 0);
    bool leftOpen = false;
    Run(
        [&](D_SetupGroup& d) {
            guikit::Click(&d, 2099);
            answers.push_back(IDCANCEL);
            guikit::Click(&d, IDOK);
        },
        &leftOpen);
    EXPECT_TRUE(leftOpen);
    EXPECT_EQ(Questions(), std::vector<std::string>{kWarning});
    EXPECT_TRUE(emu.Frames().empty());
}

TEST_F(SetupGroup, OnlyTheFifthGroupFilledGivesAGroupCountOfFive) {
    Module(0, 17);
    Window();
    Join(0, 0);
    Run([&](D_SetupGroup& d) {
        answers.push_back(33251); // "Group 5"
        guikit::MousePress(&d, At(d, Child(d, 0)), Qt::RightButton);
        guikit::ProcessEvents();
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(G_GroupHeader.groupCount, 5);
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(G_GroupHeader.memberCount[g], 0) << g;
    EXPECT_EQ(G_GroupHeader.memberCount[4], 1);
    EXPECT_EQ(G_Module[kLink][0].B_GroupIndex[0], 4);
    ASSERT_NE(G_pControlWnd->m_pOption, nullptr);
    CComboBox& list = G_pControlWnd->m_pOption->m_GroupCombo;
    ASSERT_EQ(list.GetCount(), 5);
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ(list.GetLBText(g), std::to_string(g + 1));
    EXPECT_EQ(G_CurGroup.current, 4);
    EXPECT_EQ(G_IsSystem_agi, 1);
    EXPECT_EQ(G_NewConfiguration, 1);
    EXPECT_EQ(G_SystemAgiState, 0);
}

// Groups 1 and 3 mix output modes: the question names them. No restores the table and the group bytes
// and the dialog stays; Yes sets every member to 1024x768@60Hz, even on a link not yet in group mode,
// and resets each group.
class ResolutionQuestion : public SetupGroup, public ::testing::WithParamInterface<int> {};

TEST_P(ResolutionQuestion, NamesTheGroupsThatDiffer) {
    const bool yes = GetParam() == IDYES;
    NoLoads loads; // the group resets' preset loads
    G_pPresetFileHost = &loads;
    for (int id = 0; id < 6; ++id)
        Module(id, 17).B_OutputMode[0] = id == 1 || id == 5 ? 3 : 0;
    Window();
    for (int id = 0; id < 6; ++id)
        Join(id / 2, id);
    const tgroupheader header = G_GroupHeader;
    bool leftOpen = false;
    Run(
        [&](D_SetupGroup& d) {
            // ID 2 to group 3 and back: the table is marked changed.
            answers.push_back(33249);
            guikit::MousePress(&d, At(d, Child(d, 1, 0)), Qt::RightButton);
            guikit::ProcessEvents();
            answers.push_back(33248);
            guikit::MousePress(&d, At(d, Child(d, 2, 0)), Qt::RightButton);
            guikit::ProcessEvents();
            answers.push_back(IDOK);
            answers.push_back(GetParam());
            guikit::Click(&d, IDOK);
        },
        &leftOpen);
    ASSERT_GE(Questions().size(), 2u);
    for (size_t k = 2; k < Questions().size(); ++k)
        EXPECT_EQ(Questions()[k].find("differently in the"), std::string::npos) << Questions()[k];
    EXPECT_EQ(Questions()[1],
              "WARNING: The Resolution of some modules are differently in the Group 1, 3!! \n Are "
              "you continuing?( \"Yes\" : Set default Resolution 1024x768@60Hz)");
    EXPECT_EQ(leftOpen, !yes);
    EXPECT_EQ(G_GroupHeader.groupCount, header.groupCount);
    EXPECT_EQ(G_Module[kLink][2].B_GroupIndex[0], 1);
    for (int id = 0; id < 6; ++id)
        EXPECT_EQ(G_Module[kLink][id].B_OutputMode[0], yes ? 0 : (id == 1 || id == 5 ? 3 : 0)) << id;
    EXPECT_EQ(G_IsSystem_agi, yes ? 1 : 0);
    EXPECT_EQ(emu.Frames().empty(), !yes);
    G_pPresetFileHost = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Answers, ResolutionQuestion, ::testing::Values(IDNO, IDYES),
                         [](const auto& run) { return std::string(run.param == IDYES ? "Yes" : "No"); });

// No at the question puts back the group bytes the rebuild had set.
TEST_F(SetupGroup, NoRestoresTheGroupBytes) {
    Module(0, 17).B_OutputMode[0] = 0;
    Module(1, 17).B_OutputMode[0] = 3;
    Window();
    Join(0, 0);
    Join(1, 1);
    Run([&](D_SetupGroup& d) {
        guikit::Click(&d, 2098); // both in group 1: the modes differ
        answers.push_back(IDOK);
        answers.push_back(IDNO);
        guikit::Click(&d, IDOK);
        EXPECT_EQ(G_Module[kLink][1].B_GroupIndex[0], 1);
        EXPECT_EQ(G_GroupHeader.memberCount[0], 1);
        guikit::Click(&d, IDCANCEL);
    });
}

// How often the table lists that output.
int Listed(int link, int id, int sid) {
    int n = 0;
    for (int g = 0; g < kMaxGroups; ++g)
        for (int k = 0; k < G_GroupHeader.memberCount[g]; ++k) {
            const tgroupmember& e = G_GroupMember[g][k];
            n += e.linkIndex + 1 == link && e.id == id && e.sid == sid;
        }
    return n;
}

// Members the tree does not show, in groups past 60 and on another link, stay in the table.
TEST_F(SetupGroup, MembersWithoutANodeAreKept) {
    UnshownMembers();
    Run([&](D_SetupGroup& d) {
        EXPECT_EQ(Children(d, 0).size(), 1u);
        answers.push_back(33248); // ID 1 to "Group 2"
        guikit::MousePress(&d, At(d, Child(d, 0)), Qt::RightButton);
        guikit::ProcessEvents();
        answers.push_back(IDOK);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(G_GroupHeader.groupCount, 70);
    ASSERT_EQ(G_GroupHeader.memberCount[0], 1);
    EXPECT_EQ(G_GroupMember[0][0].linkIndex, 1);
    EXPECT_EQ(G_GroupMember[0][0].id, 4);
    ASSERT_EQ(G_GroupHeader.memberCount[1], 1);
    EXPECT_EQ(G_GroupMember[1][0].id, 0);
    ASSERT_EQ(G_GroupHeader.memberCount[69], 1);
    EXPECT_EQ(G_GroupMember[69][0].id, 1);
}

// A button gives a node to the member of group 70 too: the table lists it once, in its new group.
TEST_F(SetupGroup, AButtonPlacesAnUnshownMemberOnce) {
    UnshownMembers();
    Run([&](D_SetupGroup& d) {
        guikit::Click(&d, 2099);
        answers.push_back(IDOK);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(G_GroupHeader.groupCount, 2);
    EXPECT_EQ(G_GroupHeader.memberCount[69], 0);
    ASSERT_EQ(G_GroupHeader.memberCount[1], 1) << "module 1 in its own group";
    EXPECT_EQ(G_GroupMember[1][0].id, 1);
    EXPECT_EQ(G_Module[kLink][1].B_GroupIndex[0], 1);
    for (int id : {0, 1})
        EXPECT_EQ(Listed(kLink, id, 0), 1) << id;
    EXPECT_EQ(Listed(2, 4, 0), 1);
}

// A group whose first entry names a link past the table (link byte 0x0F of a module's file) is not
// compared: no question, and the link's member keeps its mode.
TEST_F(SetupGroup, AFirstEntryOfAnUnknownLinkIsNotCompared) {
    Module(0, 17).B_OutputMode[0] = 0;
    Module(1, 17).B_OutputMode[0] = 3;
    Window();
    Join(0, 0);
    Join(69, 1);
    G_GroupMember[69][1] = G_GroupMember[69][0];
    G_GroupMember[69][0].linkIndex = 0x0F;
    G_GroupHeader.memberCount[69] = 2;
    Run([&](D_SetupGroup& d) {
        answers.push_back(33248); // ID 1 to "Group 2"
        guikit::MousePress(&d, At(d, Child(d, 0)), Qt::RightButton);
        guikit::ProcessEvents();
        answers.push_back(IDOK);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Questions(), std::vector<std::string>{kWarning});
    EXPECT_EQ(G_GroupHeader.memberCount[69], 2);
    EXPECT_EQ(G_GroupMember[69][0].linkIndex, 0x0F);
    EXPECT_EQ(G_Module[kLink][1].B_OutputMode[0], 3);
}

// OK against the emulated modules: Module.sys to each module and its mirror, System.agi of the new
// table to each module once (a TEQ module through sub-ID 0) with the burn, its L bytes in the mirror.
TEST_F(SetupGroup, OkWritesTheSystemFilesToEveryMemberAndItsMirror) {
    TempDir data;
    struct Root {
        std::string was = G_DataRoot;
        ~Root() { G_DataRoot = was; }
    } root;
    G_DataRoot = data.path();
    MixedLink(15);
    for (auto [id, sid] : {std::pair{0, 0}, {2, 0}, {2, 1}, {5, 0}})
        UploadModuleSys(kLink, id, sid, kModuleSysFromNothing);
    emu.ClearRecords();
    store.ClearFileEvents();
    Run([&](D_SetupGroup& d) {
        guikit::Click(&d, 2098);
        guikit::Click(&d, IDOK);
    });
    ASSERT_EQ(G_GroupHeader.memberCount[0], 4);
    for (auto [id, sid] : {std::pair{0, 0}, {2, 0}, {5, 0}}) {
        SCOPED_TRACE(id);
        const bool little = SystemAgiIsLittleEndian(G_Module[kLink][id].I_Style);
        const auto agi = store.File(id, "System.agi");
        ASSERT_TRUE(agi.has_value());
        const std::string read = ReadSystemAgi(*agi, little);
        EXPECT_NE(read.find("length " + std::to_string(agi->size())), std::string::npos) << read;
        EXPECT_NE(read.find("crc ok"), std::string::npos) << read;
        std::string folder;
        G_V.G_nCom = kLink;
        GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][id].I_Style), static_cast<BYTE>(id), 0,
                            &folder);
        EXPECT_EQ(ReadFile(folder + "System.agi"), *agi);
        EXPECT_TRUE(store.File(id, "Module.sys").has_value());
    }
    // Module.sys without a burn, then System.agi and its burn; a TEQ module (which stores its files
    // from controller memory) once, through sub-ID 0.
    for (int id : {0, 5})
        EXPECT_EQ(Events(id),
                  (std::vector<std::string>{"write 0 Module.sys", "write 0 System.agi", "burn 0"}))
            << id;
    EXPECT_EQ(Events(2), std::vector<std::string>{"burn 0"});
}

// Only the groups a move left or entered lose their members' preset files (the "Latest" files stay);
// after OK the members' image windows on the canvas are hidden.
TEST_F(SetupGroup, PresetFilesOfChangedGroupsOnlyAreDeleted) {
    for (int id = 0; id < 3; ++id) {
        Module(id, 17);
        G_PresetFileNames[kLink][id][0][0] = "Latest";
        G_PresetFileNames[kLink][id][0][1] = "P" + std::to_string(id);
        Imbeded_nFile[kLink][id][0] = 2;
        G_ZOLNet[kLink].m_BoardClass[id] = 2; // the preset files are kept on the module
    }
    W_ControlWnd& w = Window();
    for (int id = 0; id < 3; ++id)
        Join(id, id);
    std::vector<W_ImageWnd*> shown; // of module 2, whose group the panel does not select after OK
    for (int id = 2; id < 3; ++id)
        for (int i = 0; i < 4; ++i)
            if (W_ImageWnd* win = G_pImageWnd[kLink][id][0][i]) {
                win->ShowWindow(SW_SHOW);
                shown.push_back(win);
            }
    ASSERT_FALSE(shown.empty());
    Run([&](D_SetupGroup& d) {
        answers.push_back(33248); // ID 1 to "Group 2"
        guikit::MousePress(&d, At(d, Child(d, 0)), Qt::RightButton);
        guikit::ProcessEvents();
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Imbeded_nFile[kLink][0][0], 1) << "left group 1";
    EXPECT_EQ(Imbeded_nFile[kLink][1][0], 1) << "in group 2, which the move entered";
    EXPECT_EQ(Imbeded_nFile[kLink][2][0], 2) << "group 3 unchanged";
    EXPECT_EQ(G_PresetFileNames[kLink][0][0][0], "Latest");
    EXPECT_EQ(Events(0).front(), "delete 0 P0");
    EXPECT_EQ(Events(1).front(), "delete 0 P1");
    for (const std::string& e : Events(2))
        EXPECT_NE(e.rfind("delete", 0), 0u) << e;
    for (int id = 0; id < 3; ++id)
        G_ZOLNet[kLink].m_BoardClass[id] = 0;
    EXPECT_EQ(G_GroupHeader.groupCount, 3);
    EXPECT_EQ(G_GroupHeader.memberCount[1], 2);
    for (W_ImageWnd* win : shown)
        EXPECT_FALSE(win->IsWindowVisible());
    EXPECT_EQ(w.m_pOption->m_GroupCombo.GetCurSel(), 1);
}

TEST_F(SetupGroup, SizingKeepsTheMinimumWidthAndThePlacements) {
    Module(0, 17);
    Module(2, 19, 2);
    Window();
    Join(0, 0);
    Join(1, 2, 0);
    Join(1, 2, 1);
    Run([&](D_SetupGroup& d) {
        for (auto [width, height, name] :
             {std::tuple{480, 640, "setup_group_wide"}, {200, 420, "setup_group_narrow"}}) {
            RECT w;
            d.GetWindowRect(&w);
            d.MoveWindow(w.left, w.top, width, height);
            guikit::ProcessEvents(20);
            d.GetWindowRect(&w);
            EXPECT_EQ(w.right - w.left, std::max(width, 330)) << name;
            RECT c, tree, ok, cancel, all, one;
            d.GetClientRect(&c);
            const auto place = [&](int id, RECT* r) {
                d.GetDlgItem(id)->GetWindowRect(r);
                d.ScreenToClient(r);
            };
            place(2096, &tree);
            place(IDOK, &ok);
            place(IDCANCEL, &cancel);
            place(2098, &all);
            place(2099, &one);
            EXPECT_EQ(tree.right - tree.left, (w.right - w.left) - 29) << name;
            EXPECT_EQ(tree.bottom - tree.top, c.bottom - 120) << name;
            EXPECT_EQ(all.top, c.bottom - 101) << name;
            EXPECT_EQ(one.top, c.bottom - 73) << name;
            EXPECT_EQ(all.bottom - all.top, 21) << name;
            EXPECT_EQ(ok.top, c.bottom - 34) << name;
            EXPECT_EQ(ok.bottom - ok.top, 23) << name;
            EXPECT_EQ(ok.left, std::min(all.left, one.left)) << name;
            EXPECT_EQ(cancel.right, std::max(all.right, one.right)) << name;
            EXPECT_NEAR((all.left + all.right) / 2, c.right / 2, 1) << name;
            guikit::SaveScreenshot(&d, name);
        }
        guikit::Click(&d, IDCANCEL);
    });
}

} // namespace
} // namespace setup_group_tests
