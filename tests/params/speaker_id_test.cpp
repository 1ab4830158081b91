// The Speaker ID dialog: which grouped outputs are listed, the row texts of each connection mode and
// module kind, the two buttons, the combo, OK and Cancel, stored IDs without an entry, and more rows
// than a fixed table would hold.
#include <gtest/gtest.h>

#include "../controlwnd/control_wnd_fixture.h"
#include "params/speaker_id.h"

namespace speaker_id_tests {
namespace {

using controlwnd_test::kLink;

// Shared setup for the dialog tests: modules and group memberships are put in place first, then a
// script drives the open dialog, and stored IDs are checked after it closes.
class SpeakerID : public controlwnd_test::ControlWndTest {
  protected:
    // Gives every output of the module the same board value; 0 stands for no audio board. The
    // returned reference lets a test set the stored speaker IDs in the same statement.
    tmodule& Audio(int id, int type, int outputs = 1, BYTE board = 1) {
        tmodule& m = Add(id, type, outputs);
        for (int s = 0; s < outputs; ++s)
            m.BoardOptions(s)[kSlotBoard] = board;
        return m;
    }
    // Group, module and sub IDs are zero-based here, while the row texts count from one: Join(2,
    // 1, 1) appears as "G 3", "ID:2" and "SubID:2".
    static void Join(int g, int id, int sid = 0, int link = kLink) {
        SetGroupMember(static_cast<BYTE>(g), static_cast<BYTE>(id), static_cast<BYTE>(sid), link);
    }
    // The list's rows and the combo's selection, after the script's steps.
    struct Seen {
        std::vector<std::string> rows;
        // Starts at -2 because -1 is a real answer, a combo with no selection; a script that never
        // ran can't pass for that.
        int speaker = -2;
    };
    // Copies the texts out of the controls, so a test can compare them after the dialog has gone.
    static Seen Look(D_SpeakerID& d) {
        Seen s;
        for (int r = 0; r < d.m_List.GetCount(); ++r)
            s.rows.push_back(d.m_List.GetText(r));
        s.speaker = d.m_Speaker.GetCurSel();
        return s;
    }
    // Builds a new dialog for each call and returns the modal result. Each script ends by clicking
    // OK or Cancel, which closes the dialog. The cast holds because the dialog handed to the
    // script is the D_SpeakerID opened here.
    static INT_PTR Run(const std::function<void(D_SpeakerID&)>& script) {
        D_SpeakerID d(nullptr);
        return guikit::RunModal(d, [&](CDialog& dlg) { script(static_cast<D_SpeakerID&>(dlg)); });
    }
};

TEST_F(SpeakerID, ListsGroupedAudioOutputsAndEveryGroupedTEQSubID) {
    Audio(0, 15).B_SpeakerID[0] = 4;
    Audio(1, 15);       // in no group
    Audio(2, 19, 3, 0); // TEQ without an audio board
    Audio(3, 15, 1, 0); // no audio board
    Join(0, 0);
    // Outputs 0 and 2 join but output 1 doesn't, so the rows must go from SubID:1 to SubID:3.
    Join(1, 2, 0);
    Join(1, 2, 2);
    // Module 3 is grouped but still gets no row: without an audio board only the TEQ is listed.
    Join(1, 3);
    Seen opened;
    Run([&](D_SpeakerID& d) {
        opened = Look(d);
        EXPECT_EQ(d.m_Speaker.GetCount(), 60);
        EXPECT_EQ(d.m_Speaker.GetLBText(59), "Speaker ID 60");
        guikit::SaveScreenshot(&d, "speaker_id_opened");
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(opened.rows, (std::vector<std::string>{"G 1: Net:1 ID:1 Speaker ID:5",
                                                     "G 2: Net:1 ID:3 SubID:1 Speaker ID:1",
                                                     "G 2: Net:1 ID:3 SubID:3 Speaker ID:1"}));
    // The combo opens on the first row's stored ID, the zero-based 4 that the row shows as 5.
    EXPECT_EQ(opened.speaker, 4);
}

// The eight row forms: network or serial links, TEQ or other modules, at opening or after a button.
struct RowCase {
    const char* name;
    int commMode;
    int type;
    // True reads the rows after button 1993, whose texts differ from the opening ones: "SpeakerID"
    // without a space, and "Com" in place of "COM".
    bool button;
    const char* text;
};

class RowTexts : public SpeakerID, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowTexts, FollowTheConnectionModeAndTheModule) {
    const RowCase& c = GetParam();
    G_CommMode = c.commMode;
    // Output 1 holds 6, shown as Speaker ID:7 at opening. Button 1993 replaces it with the group's
    // number, so group index 2 gives SpeakerID:3.
    Audio(1, c.type, 2).B_SpeakerID[1] = 6;
    Join(2, 1, 1);
    Seen seen;
    Run([&](D_SpeakerID& d) {
        if (c.button) guikit::Click(&d, 1993);
        seen = Look(d);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(seen.rows, std::vector<std::string>{c.text});
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RowTexts,
    ::testing::Values(RowCase{"NetTEQ", 1, 19, false, "G 3: Net:1 ID:2 SubID:2 Speaker ID:7"},
                      RowCase{"NetOther", 2, 15, false, "G 3: Net:1 ID:2 Speaker ID:7"},
                      RowCase{"SerialTEQ", 0, 19, false, "G 3: COM:1 ID:2 SubID:2 Speaker ID:7"},
                      RowCase{"SerialOther", 3, 15, false, "G 3: COM:1 ID:2 Speaker ID:7"},
                      RowCase{"NetTEQButton", 1, 19, true, "G 3: Net:1 ID:2 SubID:2 SpeakerID:3"},
                      RowCase{"NetOtherButton", 2, 15, true, "G 3: Net:1 ID:2 SpeakerID:3"},
                      RowCase{"SerialTEQButton", 0, 19, true, "G 3: Com:1 ID:2 SubID:2 SpeakerID:3"},
                      RowCase{"SerialOtherButton", 3, 15, true, "G 3: Com:1 ID:2 SpeakerID:3"}),
    [](const auto& run) { return std::string(run.param.name); });

TEST_F(SpeakerID, OneGroupPerSpeakerThenOkWritesTheListedRowsOnly) {
    // All four start at 9, a value the button gives to none of these groups, so an untouched
    // module stands out.
    for (int id = 0; id < 4; ++id)
        Audio(id, 15).B_SpeakerID[0] = 9;
    Join(0, 0);
    Join(1, 1);
    Join(2, 2); // module 3 has no row
    Seen after;
    EXPECT_EQ(Run([&](D_SpeakerID& d) {
                  guikit::Click(&d, 1993);
                  after = Look(d);
                  guikit::Click(&d, IDOK);
              }),
              IDOK);
    EXPECT_EQ(after.rows,
              (std::vector<std::string>{"G 1: Net:1 ID:1 SpeakerID:1", "G 2: Net:1 ID:2 SpeakerID:2",
                                        "G 3: Net:1 ID:3 SpeakerID:3"}));
    // Groups 0 to 2 store their own index, while ungrouped module 3 keeps its 9.
    for (int id = 0; id < 4; ++id)
        EXPECT_EQ(G_Module[kLink][id].B_SpeakerID[0], (std::array<int, 4>{0, 1, 2, 9}[id])) << id;
}

TEST_F(SpeakerID, AllGroupsInOneSpeakerAndTheComboEditARow) {
    Audio(0, 15).B_SpeakerID[0] = 3;
    Audio(1, 15).B_SpeakerID[0] = 3;
    Join(0, 0);
    Join(1, 1);
    Seen edited;
    Run([&](D_SpeakerID& d) {
        // Button 1992 puts every listed row on the first speaker, stored as 0.
        guikit::Click(&d, 1992);
        EXPECT_EQ(Look(d).rows,
                  (std::vector<std::string>{"G 1: Net:1 ID:1 SpeakerID:1", "G 2: Net:1 ID:2 SpeakerID:1"}));
        guikit::PickRow(&d, 1990, 1);
        // Combo entry 11 changes just the selected row, to Speaker ID:12. That row returns to the
        // opening text form, the other keeps the button's, and the selection stays on row 1.
        guikit::PickRow(&d, 1016, 11);
        edited = Look(d);
        EXPECT_EQ(d.m_List.GetCurSel(), 1);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(edited.rows,
              (std::vector<std::string>{"G 1: Net:1 ID:1 SpeakerID:1", "G 2: Net:1 ID:2 Speaker ID:12"}));
    EXPECT_EQ(G_Module[kLink][0].B_SpeakerID[0], 0);
    EXPECT_EQ(G_Module[kLink][1].B_SpeakerID[0], 11);
}

// Button changes stay in the dialog until OK, so the module still holds 3.
TEST_F(SpeakerID, CancelWritesNothing) {
    Audio(0, 15).B_SpeakerID[0] = 3;
    Join(0, 0);
    Run([&](D_SpeakerID& d) {
        guikit::Click(&d, 1992);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(G_Module[kLink][0].B_SpeakerID[0], 3);
}

// A stored speaker ID without a combo entry shows no selection and is kept unless one is picked.
TEST_F(SpeakerID, AStoredIDOfSixtyOrMoreIsKept) {
    // The combo's 60 entries cover stored values 0 to 59, so 75 matches none.
    Audio(0, 15).B_SpeakerID[0] = 75;
    Join(0, 0);
    int shown = -2;
    Run([&](D_SpeakerID& d) {
        shown = d.m_Speaker.GetCurSel();
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(shown, -1);
    EXPECT_EQ(G_Module[kLink][0].B_SpeakerID[0], 75);
}

TEST_F(SpeakerID, AnEmptyListLeavesTheComboWithoutASelection) {
    // The module has its audio board but no group, so the list stays empty.
    Audio(0, 15);
    Run([&](D_SpeakerID& d) {
        EXPECT_EQ(d.m_List.GetCount(), 0);
        EXPECT_EQ(d.m_Speaker.GetCurSel(), -1);
        guikit::PickRow(&d, 1016, 5); // changes nothing
        EXPECT_EQ(d.m_List.GetCount(), 0);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(G_Module[kLink][0].B_SpeakerID[0], 0);
}

// Members of four links: 240 rows, each written to its own link's module.
TEST_F(SpeakerID, MoreRowsThanAFixedTableHeld) {
    for (int link = 1; link <= 4; ++link)
        for (int id = 0; id < 15; ++id) {
            tmodule& m = G_Module[link][id];
            m.I_Style = 19;
            m.B_SubIdCount = 4;
            for (int sid = 0; sid < 4; ++sid) {
                m.B_SpeakerID[sid] = 50;
                // Each module gets a group of its own: link 2, module 0 is group index 15, and
                // link 4, module 14 is 45 + 14 = 59.
                Join((link - 1) * 15 + id, id, sid, link);
            }
        }
    size_t rows = 0;
    std::string last;
    Run([&](D_SpeakerID& d) {
        guikit::Click(&d, 1993);
        // Counted while the dialog is open: 4 links x 15 modules x 4 outputs = 240.
        rows = d.m_Rows.size();
        last = d.m_List.GetText(d.m_List.GetCount() - 1);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(rows, 240u);
    EXPECT_EQ(last, "G 60: Net:4 ID:15 SubID:4 SpeakerID:60");
    // Both checked values differ from the initial 50, so they show that OK wrote to the right
    // link.
    EXPECT_EQ(G_Module[4][14].B_SpeakerID[3], 59);
    EXPECT_EQ(G_Module[2][0].B_SpeakerID[0], 15);
}

} // namespace
} // namespace speaker_id_tests
