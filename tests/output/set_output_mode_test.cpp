// "Set Output Mode" over emulated modules: the class and lists each module gets at opening, the rate
// changes, the refusals of OK, how the mode is written to a module, a group or the link, the
// Ostrell active-start offsets on the wire, the log line and the trace.
#include <cstring>
#include <vector>

#include "audio/analog_meter_wnd.h"
#include "controlwnd/trace_capture.h"
#include "crop_dialog_fixture.h"
#include "ctrl_zol/host_hooks.h"
#include "moduledb/tables/module_sys.h"
#include "output/set_output_mode.h"
#include "platform/console_hooks.h"
#include "startup/command_log.h"
#include "startup/detection_state.h"
#include "startup/module_sys_decode.h"

namespace output_dialogs::set_output_mode_tests {
namespace {

using D = D_SetOutputMode;

// Fixture for the dialog tests. Its helpers write straight into the global tables the dialog works
// from, Open runs the dialog with a script inside its modal loop, and the tests then compare the
// tables, the answered message boxes and the frames the emulator recorded. Mode numbers here are
// list indexes, not the device codes that go to a module: index 1 is device code 9, index 19 is
// 26.
class SetOutputModeDialog : public OutputDialogs {
  public:
    // Module id answers the version query with this BIOS text.
    static void VersionText(int id, int style, const std::string& text) {
        // Changes only what the emulated module answers. The record in G_Module keeps its own
        // firmware number, so a test can let the two disagree.
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(style);
        s.versionText = text;
        link.model->SetModule(id, s);
    }

  protected:
    void TearDown() override {
        // These globals outlive a test. Left set, they would make a later test run as a link in
        // use, with a master, with found modules or with the IP form of the messages.
        G_LinkInUse[kLink] = 0;
        G_FoundCount[kLink] = 0;
        G_MasterID[kLink] = 0;
        G_CommMode = 0;
        for (auto& slot : G_pTEQMeterWnd[kLink])
            for (auto& out : slot)
                for (auto& w : out)
                    w.reset();
        OutputDialogs::TearDown();
    }
    // Module id of that kind, board generation and output-0 mode.
    tmodule& Mod(Kind kind, int mode, int generation = 2, int id = 1) {
        // The board generation is kept in two places, the module record and the link's
        // m_BoardClass, and both are set so that they agree. Only output 0 gets the mode; tests
        // with a second output set B_OutputMode[1] themselves.
        tmodule& m = Module(kind, id);
        m.B_BoardClass = static_cast<BYTE>(generation);
        m.B_OutputMode[0] = mode;
        G_ZOLNet[kLink].m_BoardClass[id] = static_cast<BYTE>(generation);
        return m;
    }
    // Group 0 of these module IDs (output 0 each) on the dialog's link, the current group.
    static void Group(const std::vector<int>& ids, bool selected = true) {
        // Call this after Mod: each member's type is copied from I_Style at this moment, so a
        // module set up later would leave an outdated type in the group. The record's link index
        // is one less than the index used for G_Module.
        G_GroupHeader.memberCount[0] = static_cast<signed char>(ids.size());
        for (size_t k = 0; k < ids.size(); ++k) {
            tgroupmember& g = G_GroupMember[0][k];
            g.linkKind = 1;
            g.linkIndex = kLink - 1;
            g.group = 0;
            g.id = static_cast<BYTE>(ids[k]);
            g.sid = 0;
            g.type = static_cast<BYTE>(G_Module[kLink][ids[k]].I_Style);
        }
        G_CurGroup.current = 0;
        G_CurGroup.singleGroup = selected ? 1 : 0;
    }
    INT_PTR Open(const std::function<void(D&)>& script) {
        D dialog(nullptr);
        return Run<D>(dialog, script);
    }
    static int Rate(D& d) {
        // Relies on the rate buttons having consecutive IDs. The result is 0 for 50 Hz, 1 for 60,
        // 2 for 75, 3 for 85 and 4 for 59.94, the same numbering the case tables use for rate and
        // click.
        return d.GetCheckedRadioButton(D::IDC_RATE50, D::IDC_RATE5994) - int(D::IDC_RATE50);
    }
    static bool Enabled(D& d, UINT id) { return d.GetDlgItem(static_cast<int>(id))->IsWindowEnabled(); }
    static std::string Selected(D& d) {
        // An empty result means that no row is selected, which is how the tests recognise a mode
        // that the current list does not show.
        const int at = d.m_ModeList.GetCurSel();
        return at < 0 ? "" : d.m_ModeList.GetLBText(at);
    }
    static std::vector<std::string> Texts(D& d) {
        std::vector<std::string> out;
        for (int k = 0; k < d.m_ModeList.GetCount(); ++k)
            out.push_back(d.m_ModeList.GetLBText(k));
        return out;
    }
    // The entry of mode index `mode` picked, after a click on the rate whose list shows it.
    static void Pick(D& d, int mode) {
        // List rows run parallel to m_EntryModes. The row is looked up again on each call because
        // a rate click refills the list and moves the entries.
        const auto row = [&] {
            const auto at = std::find(d.m_EntryModes.begin(), d.m_EntryModes.end(), mode);
            return at == d.m_EntryModes.end() ? -1 : int(at - d.m_EntryModes.begin());
        };
        // No rate is clicked when the current list already has the mode. Otherwise the enabled
        // rates are tried from 50 Hz upward until one list contains it, so a mode present at two
        // rates is picked at the lower button.
        for (UINT r = D::IDC_RATE50; r <= D::IDC_RATE5994 && row() < 0; ++r)
            if (Enabled(d, r)) guikit::Click(&d, static_cast<int>(r));
        // A failed ASSERT returns from this helper only; the calling script goes on with whatever
        // the dialog has selected.
        ASSERT_GE(row(), 0) << "no list shows mode " << mode;
        guikit::PickRow(&d, D::IDC_MODE, row());
        EXPECT_EQ(d.m_Mode, mode);
    }
    // The active-start commands the modules received: (ID, X, Y).
    static std::vector<std::vector<int>> ActiveStarts() {
        // An active-start command has three data bytes: 0x0C, X and Y. The offsets are signed
        // bytes, so 0xF8 is read as -8. Frames recorded before the last ClearRecords are not
        // included.
        std::vector<std::vector<int>> out;
        for (const auto& f : Frames())
            if (f.data.size() == 3 && f.data[0] == 0x0C)
                out.push_back(
                    {f.id, static_cast<signed char>(f.data[1]), static_cast<signed char>(f.data[2])});
        return out;
    }
    static signed char* Pair(tmodule& m, int code, int bank = 0) {
        // Each bank holds 60 pairs of two bytes, X first, which makes 240 bytes for both. Device
        // code 2 is at byte 4 in bank 0 and at byte 124 in bank 1. The code must stay below 60,
        // since 60 in bank 0 would address the first pair of bank 1.
        return reinterpret_cast<signed char*>(m.B_CustomOutputModes) + (bank * 60 + code) * 2;
    }
};

// ---- opening: class, rate, lists, selection; OK keeps what opening found, and a mode no list knows

struct OpenCase {
    const char* name;
    int type, subType, generation;
    // The number reads as year, month and day in its hex digits, so a plain comparison of two
    // values puts them in date order.
    DWORD fw;
    int productMode, mode;
    // From here on the fields are expectations. The rate is an offset from IDC_RATE50, and an
    // empty selected text means that no row is highlighted, even if the list has entries.
    int listClass, rate;
    size_t entries;
    const char* selected;
    bool rate50, rate75, rate5994;
    int afterOK;
};

class Opening : public SetOutputModeDialog, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(Opening, ClassRateListAndSelection) {
    const OpenCase c = GetParam();
    G_ProductMode = c.productMode;
    tmodule& m = Mod({c.type, c.subType, c.fw}, c.mode, c.generation);
    // The controls are checked before OK is clicked, while the dialog still exists. The result
    // separates two kinds of missing selection: mode 47 with 19 entries still ends in IDOK and
    // stays 47, while a list with no entries ends in IDCANCEL.
    const INT_PTR result = Open([&](D& d) {
        EXPECT_EQ(d.m_ListClass, c.listClass);
        EXPECT_EQ(Rate(d), c.rate);
        EXPECT_EQ(Texts(d).size(), c.entries);
        EXPECT_EQ(Selected(d), c.selected);
        EXPECT_EQ(Enabled(d, D::IDC_RATE50), c.rate50);
        EXPECT_EQ(Enabled(d, D::IDC_RATE50 + 2), c.rate75);
        EXPECT_EQ(Enabled(d, D::IDC_RATE5994), c.rate5994);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(m.B_OutputMode[0], c.afterOK);
    // A mode no list knows, nothing picked: OK writes nothing and leaves the opener nothing to apply.
    EXPECT_EQ(result, c.entries == 0 ? IDCANCEL : IDOK);
}

// Several rows differ in one input to isolate its effect. Mode 19 on type 18 finds an empty list
// with sub-type 0 but 12 entries with 0x80. Mode 40 is shown on type 20 at 75 Hz, while type 19
// has that rate disabled and falls back to 50 Hz with no entries.
INSTANTIATE_TEST_SUITE_P(
    Modules, Opening,
    ::testing::Values(
        OpenCase{"Type17", 17, 0, 3, 0x20120101, 0, 1, 3, 1, 12, "1280x1024", true, true, false, 1},
        OpenCase{"Type17ProductMode2Shows640x480", 17, 0, 3, 0x20120101, 2, 62, 3, 1, 13, "640x480", true,
                 true, true, 62},
        OpenCase{"Type18ListsOf8Lack1080p", 18, 0, 3, 0x20120101, 0, 19, 2, 0, 0, "", true, true, false, 19},
        OpenCase{"Type18SubType0x80ListsOf12", 18, 0x80, 3, 0x20120101, 0, 19, 2, 1, 12, "1920x1080 (1080p)",
                 true, true, false, 19},
        OpenCase{"Type20At75Hz", 20, 0, 3, 0x20120101, 0, 40, 2, 2, 10, "800x600", true, true, false, 40},
        OpenCase{"Type19HasNo75Hz", 19, 0, 3, 0x20120101, 0, 40, 2, 0, 0, "", true, false, false, 40},
        OpenCase{"Family13BeforeJuly2005Class1", 13, 0, 2, 0x20050701, 0, 1, 1, 1, 8, "1280x1024", false,
                 false, false, 1},
        OpenCase{"Family15Generation1KeepsClass0", 15, 0, 1, 0x20050701, 0, 24, 0, 0, 11, "1024x768", true,
                 false, false, 24},
        OpenCase{"Family13LmdEntryLast", 13, 0, 2, 0x20070101, 0, 36, 0, 1, 15, "LMD 172/232/322 1280x768",
                 true, false, false, 36},
        OpenCase{"Mode47RecognisedNotShown", 15, 0, 2, 0x20100101, 0, 47, 0, 1, 19, "", true, false, false,
                 47},
        OpenCase{"Mode48RecognisedNotShown", 15, 0, 2, 0x20100101, 0, 48, 0, 0, 13, "", true, false, false,
                 48},
        OpenCase{"Mode63RecognisedNotShown", 17, 0, 3, 0x20120101, 0, 63, 3, 1, 12, "", true, true, false,
                 63},
        OpenCase{"Mode64RecognisedNotShown", 17, 0, 3, 0x20120101, 0, 64, 3, 0, 12, "", true, true, false,
                 64},
        OpenCase{"PresetIndexOutsideTheTables", 17, 0, 3, 0x20120101, 0, 1000, 3, 0, 0, "", true, true, false,
                 1000},
        OpenCase{"OldBoardAt85Hz", 9, 0, 1, 0x20050101, 0, 5, 0, 3, 2, "1024x768", false, true, true, 5},
        OpenCase{"OldBoardUnknownModeAt60Hz", 9, 0, 1, 0x20060101, 0, 33, 0, 1, 0, "", true, true, true, 33}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SetOutputModeDialog, Family13And15AndTypes18To20TraceTheirClass) {
    Mod({13, 0, 0x20050701}, 1);
    TraceCapture trace;
    Open([&](D& d) { guikit::Click(&d, IDCANCEL); });
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("data 20050701 old 1"); }));
    Mod({17, 0, 0x20120101}, 1);
    TraceCapture quiet;
    Open([&](D& d) { guikit::Click(&d, IDCANCEL); });
    // Absence can't be waited for, so events are pumped for a while to let a late trace line
    // arrive before the check that there is none.
    guikit::ProcessEvents(30);
    EXPECT_FALSE(quiet.Has("data "));
}

// ---- rate changes

struct RateCase {
    const char* name;
    int type, generation;
    DWORD fw;
    // The mode is the one stored before opening, and click is the offset of the rate button to
    // press, so 1 presses 60 Hz.
    int productMode, mode, click;
    const char* selected;
    int chosen;
    size_t entries;
};

class RateChange : public SetOutputModeDialog, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RateChange, RefillsAndSelects) {
    const RateCase c = GetParam();
    G_ProductMode = c.productMode;
    Mod({c.type, 0, c.fw}, c.mode, c.generation);
    Open([&](D& d) {
        // The new choice is checked in m_Mode as well as in the list, because a rate click alone,
        // without picking a row, already changes the mode that OK would write.
        guikit::Click(&d, int(D::IDC_RATE50) + c.click);
        EXPECT_EQ(Rate(d), c.click);
        EXPECT_EQ(Selected(d), c.selected);
        EXPECT_EQ(d.m_Mode, c.chosen);
        EXPECT_EQ(Texts(d).size(), c.entries);
        guikit::Click(&d, IDCANCEL);
    });
}

// The class 1 row clicks the rate the dialog already opened at: the refill still happens and moves
// the choice from mode 1 to mode 0. The last row is the opposite case, where the old board at
// 59.94 Hz keeps both its two entries and mode 5.
INSTANTIATE_TEST_SUITE_P(
    Classes, RateChange,
    ::testing::Values(
        RateCase{"Class0At60Hz", 15, 2, 0x20100101, 0, 24, 1, "800x600", 14, 19},
        RateCase{"Class1At60HzTakesItsThirdEntry", 13, 2, 0x20050701, 0, 1, 1, "1024x768", 0, 8},
        RateCase{"Class2At50HzTakesTheFirst", 18, 3, 0x20120101, 0, 1, 0, "800x600", 35, 8},
        RateCase{"Class3At75Hz", 17, 3, 0x20120101, 0, 1, 2, "800x600", 40, 10},
        RateCase{"Class3At60HzBehind640x480", 17, 3, 0x20120101, 3, 35, 1, "800x600", 14, 13},
        // Family 17 in class 0: the two entries a refill adds.
        RateCase{"Family17RefillAddsLmdAnd1440x900", 145, 3, 0x20120101, 0, 24, 1, "800x600", 14, 16},
        RateCase{"OldBoardAt5994KeepsListAndMode", 9, 1, 0x20060101, 0, 5, 4, "1024x768", 5, 2}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- refusals of OK: each leaves the records and the dialog as they were

struct RefusalCase {
    const char* name;
    // Stored as a function because the table exists before any fixture does. It runs in the test
    // body, after SetUp has prepared the tables it writes to.
    std::function<void(SetOutputModeDialog&)> setup;
    int mode;
    const char* text;
    const char* caption;
    UINT icon;
};

// The using declarations make the protected helpers public so that the lambdas in the case table
// can call them. Those lambdas cast their argument to this class, which holds only while the cases
// run on this fixture.
class Refusal : public SetOutputModeDialog, public ::testing::WithParamInterface<RefusalCase> {
  public:
    using SetOutputModeDialog::Group;
    using SetOutputModeDialog::Mod;
};

TEST_P(Refusal, ShowsItsTextAndKeepsTheDialogOpen) {
    const RefusalCase& c = GetParam();
    c.setup(*this);
    // Taken after the setup, so it holds the modes the case has just stored. Comparing the whole
    // link afterwards also catches a refusal that comes after some group members have already been
    // written.
    std::vector<int> before;
    for (const tmodule& m : G_Module[kLink])
        before.push_back(m.B_OutputMode[0]);
    bool leftOpen = false;
    D dialog(nullptr);
    link.emu->ClearRecords();
    guikit::RunModal(
        dialog,
        [&](CDialog& base) {
            D& d = static_cast<D&>(base);
            Pick(d, c.mode);
            guikit::Click(&d, IDOK);
            EXPECT_TRUE(d.IsWindowVisible());
        },
        &leftOpen);
    // The script ends without closing the dialog, and leftOpen reports that the refused OK kept it
    // running. Exactly one message is expected, so the first failing check must also end the OK
    // handling.
    EXPECT_TRUE(leftOpen);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, c.text);
    EXPECT_EQ(answers.Asked()[0].caption, c.caption);
    // The mask keeps the icon bits of the MB_ flags and drops the button and default-button bits.
    EXPECT_EQ(answers.Asked()[0].flags & 0xF0u, c.icon);
    for (int id = 0; id < kModuleIDs; ++id)
        EXPECT_EQ(G_Module[kLink][id].B_OutputMode[0], before[size_t(id)]) << id;
}

void GroupMode(SetOutputModeDialog&) {
    // The first four cases need this flag as well as a selected group. The label width and 75 Hz
    // refusals come with the group alone.
    G_LinkInUse[kLink] = 1;
}

// In the group cases module 1 accepts the mode and member 2 causes the refusal, so a check of the
// current module alone would let the mode through.
const RefusalCase kRefusals[] = {
    {"SupportTable1680x1050",
     [](SetOutputModeDialog& t) {
         // Both modules are the same type and generation; only the firmware number of the second
         // one is too low for this mode.
         static_cast<Refusal&>(t).Mod({15, 0, 0x20100101}, 1);
         static_cast<Refusal&>(t).Mod({15, 0, 0x20061101}, 1, 2, 2);
         Refusal::Group({1, 2});
         GroupMode(t);
     },
     33, "Some modules don't support 1680x1050 resolution.", "WARNING", MB_ICONEXCLAMATION},
    {"SupportTableLmd",
     [](SetOutputModeDialog& t) {
         static_cast<Refusal&>(t).Mod({13, 0, 0x20070101}, 1);
         static_cast<Refusal&>(t).Mod({18, 0x80, 0x20100101}, 1, 3, 2);
         Refusal::Group({1, 2});
         GroupMode(t);
     },
     36, "Some modules don't support LMD 172/230/322 1280x768 resolution.", "WARNING", MB_ICONEXCLAMATION},
    {"ChangeResolution",
     [](SetOutputModeDialog& t) {
         static_cast<Refusal&>(t).Mod({18, 0x80, 0x20100101}, 19, 3);
         // The option on member 2 is the only difference from the setup of the high resolution
         // case below, and it gives the refusal a different text, here for mode 1.
         static_cast<Refusal&>(t).Mod({18, 0, 0x20100101}, 19, 3, 2).B_OutputModeOption = 1;
         Refusal::Group({1, 2});
         GroupMode(t);
     },
     1, "Some modules don't support change resolution.", "WARNING", MB_ICONEXCLAMATION},
    {"HighResolution",
     [](SetOutputModeDialog& t) {
         static_cast<Refusal&>(t).Mod({18, 0x80, 0x20100101}, 19, 3);
         static_cast<Refusal&>(t).Mod({18, 0, 0x20100101}, 19, 3, 2);
         Refusal::Group({1, 2});
         GroupMode(t);
     },
     2, "Some modules don't support high resolution.", "WARNING", MB_ICONEXCLAMATION},
    {"TeqLabelWiderThanTheMode",
     [](SetOutputModeDialog& t) {
         static_cast<Refusal&>(t).Mod({19, 0, 0x20100101}, 19, 3);
         static_cast<Refusal&>(t).Mod({19, 0, 0x20100101}, 19, 3, 2);
         Refusal::Group({1, 2});
         auto w = std::make_unique<W_AnalogMeterWnd>(nullptr, kLink, 2, 0, 0);
         // The label width is stored high byte first: 1300 is 0x0514, so the bytes are 0x05 and
         // 0x14. It fits the 1920 pixels of the stored mode 19 but not the 1280 of mode 1.
         w->m_PresetHeader[10] = 1; // one window
         w->m_LabelInfo[6] = 1300 >> 8;
         w->m_LabelInfo[7] = 1300 & 0xFF;
         G_pTEQMeterWnd[kLink][2][0][0] = std::move(w);
     },
     1, "Teq Window Width surpasses New Resolution Width!! ", "Error", MB_ICONHAND},
    {"BIOSDateComForm",
     [](SetOutputModeDialog& t) {
         // The record's firmware number is newer than the date in the version text, so the refusal
         // can only come from the module's answer. The message counts IDs from one, which is why
         // module 1 appears as ID2.
         static_cast<Refusal&>(t).Mod({9, 0, 0x20060101}, 0, 1);
         SetOutputModeDialog::VersionText(1, 9, "N4.00.01 01/01/2003 ");
     },
     14, "Module(Com5 ID2) BIOS Version is too old!!\nCan't support Resolution:800x600 (60Hz)", "WARNING",
     MB_ICONEXCLAMATION},
    {"BIOSDateIPForm",
     [](SetOutputModeDialog& t) {
         static_cast<Refusal&>(t).Mod({9, 0, 0x20060101}, 0, 1);
         SetOutputModeDialog::VersionText(1, 9, "N4.00.01 08/11/2003 ");
         // This switches the message from the port name to the IP address of the link.
         G_CommMode = 1;
     },
     12, "Module(IP:127.0.0.1 ID2) BIOS Version is too old!!\nCan't support Resolution:1280x720 (60Hz)",
     "WARNING", MB_ICONEXCLAMATION},
};

INSTANTIATE_TEST_SUITE_P(Checks, Refusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& p) { return std::string(p.param.name); });

// With 75 Hz: a type-17 member before 0x20080529 refuses, a type-20 member from 0x20090828 passes.
TEST_F(SetOutputModeDialog, At75HzTheGroupMustSupportIt) {
    // The values sit at the limits: the type 17 member is one day short of its minimum, and the
    // type 20 member is exactly at its own, which must pass.
    for (const auto& [type, fw, refused] :
         {std::tuple{17, DWORD(0x20080528), true}, std::tuple{20, DWORD(0x20090828), false}}) {
        SCOPED_TRACE(type);
        tmodule& self = Mod({20, 0, 0x20090901}, 0, 3);
        Mod({type, 0, fw}, 0, 3, 2);
        Group({1, 2});
        // Created anew for each pass so that the refusal of the first pass is not counted in the
        // second.
        guikit::DialogAnswers asked;
        bool leftOpen = false;
        D dialog(nullptr);
        guikit::RunModal(
            dialog,
            [&](CDialog& base) {
                D& d = static_cast<D&>(base);
                ASSERT_TRUE(Enabled(d, D::IDC_RATE50 + 2));
                Pick(d, 3);
                guikit::Click(&d, IDOK);
            },
            &leftOpen);
        EXPECT_EQ(leftOpen, refused);
        EXPECT_EQ(asked.Asked().size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(asked.Asked()[0].text, "Some modules don't support @75Hz.");
        }
        EXPECT_EQ(self.B_OutputMode[0], refused ? 0 : 3);
    }
}

// A BIOS text too short to hold a date counts as no answer: the check is skipped.
TEST_F(SetOutputModeDialog, AShortBIOSTextSkipsTheDateCheck) {
    tmodule& m = Mod({9, 0, 0x20060101}, 0, 1);
    // The text breaks off inside the date. The same board and mode are refused above when a
    // complete old date is read, so a pass here shows that the check was skipped.
    VersionText(1, 9, "N4.00.01 01/0");
    EXPECT_EQ(Open([&](D& d) {
                  Pick(d, 14);
                  guikit::Click(&d, IDOK);
              }),
              IDOK);
    EXPECT_TRUE(answers.Asked().empty()) << answers.Asked()[0].text;
    EXPECT_EQ(m.B_OutputMode[0], 14);
}

// ---- writing the mode

TEST_F(SetOutputModeDialog, ASingleModuleTakesItOnTheCurrentOutput) {
    tmodule& m = Mod({17, 0}, 1, 3);
    m.B_SubIdCount = 2;
    m.B_SubIdMask = 3;
    m.B_OutputMode[1] = 1;
    tmodule& other = Mod({17, 0}, 1, 3, 2);
    // The second output is current, so the mode belongs in B_OutputMode[1]. Output 0 and the
    // neighbouring module must keep mode 1.
    G_V.G_nSID = 1;
    Open([&](D& d) {
        Pick(d, 19);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(m.B_OutputMode[1], 19);
    EXPECT_EQ(m.B_OutputMode[0], 1);
    EXPECT_EQ(other.B_OutputMode[0], 1);
}

// A group under a generation-2 master (IDs of their own: the library keeps per-ID state of other
// kinds): every member; the Ostrell member takes the current module's
// offsets and its Module.sys is uploaded; the type-20 member's large labels go to size 1.
TEST_F(SetOutputModeDialog, AGroupUnderAGeneration2MasterTakesItMemberByMember) {
    tmodule& self = Mod({18, 0, 0x20100101}, 1, 2);
    tmodule& ostrell = Mod({18, 0, 0x20100101}, 1, 2, 11);
    tmodule& old = Mod({18, 0x40, 0x20100101}, 1, 2, 12); // the other member gate
    tmodule& t20 = Mod({20, 0, 0x20100101}, 1, 2, 13);
    t20.B_ImageCount[0] = 2;
    t20.B_Image[0][0].I_LabelSize = 0x43;
    t20.B_Image[0][1].I_LabelSize = 1;
    Windows(13);
    // Every byte gets a different value, so the later comparison notices a pair that was skipped
    // or copied to the wrong place.
    for (int i = 0; i < 240; ++i)
        self.B_CustomOutputModes[i] = static_cast<BYTE>(i);
    // The flash store answers the file commands (the fixture's teardown leaves the model alone).
    link.emu->SetHandler([](const zolemu::ReceivedFrame& f) { return link.store->Answer(f); });
    // Both members get a Module.sys first, and the events of these uploads are then cleared, so
    // the writes counted below come from OK alone.
    for (int id : {11, 12})
        UploadModuleSys(kLink, id, 0, kModuleSysFromNothing);
    link.store->ClearFileEvents();
    Group({1, 11, 12, 13});
    G_LinkInUse[kLink] = 1;
    G_MasterID[kLink] = 1;
    EXPECT_EQ(Open([&](D& d) {
                  Pick(d, 14);
                  guikit::Click(&d, IDOK);
              }),
              IDOK);
    for (int id : {1, 11, 12, 13})
        EXPECT_EQ(G_Module[kLink][id].B_OutputMode[0], 14) << id;
    EXPECT_EQ(std::memcmp(ostrell.B_CustomOutputModes, self.B_CustomOutputModes, 240), 0);
    EXPECT_EQ(old.B_CustomOutputModes[5], 0);
    std::vector<int> uploaded;
    for (const auto& e : link.store->FileEvents())
        if (e.kind == zolemu::FileEvent::Write && e.name == "Module.sys") uploaded.push_back(e.id);
    EXPECT_EQ(uploaded, std::vector<int>{11});
    // Only the low part of the size changes: 0x43 becomes 0x41 and the 0x40 bit survives. The
    // second label is already at size 1 and stays as it is.
    EXPECT_EQ(t20.B_Image[0][0].I_LabelSize, 0x41);
    EXPECT_EQ(t20.B_Image[0][1].I_LabelSize, 1);
    EXPECT_STREQ(Wnd(0, 13)->m_LabelLogFont.lfFaceName, "Arial");
}

// Without a selected group: every found module with outputs, each output whose mask bit is set.
TEST_F(SetOutputModeDialog, TheLinkWalkSetsTheMaskedOutputsOfEveryFoundModule) {
    tmodule& a = Mod({17, 0}, 1, 3);
    a.B_SubIdCount = 2;
    a.B_SubIdMask = 3;
    tmodule& b = Mod({17, 0}, 1, 3, 2);
    b.B_SubIdCount = 2;
    b.B_SubIdMask = 2; // output 0 masked out: the walk stops there
    b.B_OutputMode[1] = 1;
    tmodule& c = Mod({17, 0}, 1, 3, 3);
    c.B_SubIdCount = 0;
    // The walk takes its modules from this found list. Module 3 is listed but has no outputs, so
    // its mode must stay 1.
    G_FoundCount[kLink] = 3;
    G_FoundID[kLink][0] = 1, G_FoundID[kLink][1] = 2, G_FoundID[kLink][2] = 3;
    G_LinkInUse[kLink] = 1;
    Open([&](D& d) {
        Pick(d, 19);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(a.B_OutputMode[0], 19);
    EXPECT_EQ(a.B_OutputMode[1], 19);
    EXPECT_EQ(b.B_OutputMode[0], 1);
    // Output 1 has its mask bit set and is still left alone, because the walk ends at the first
    // output whose bit is clear.
    EXPECT_EQ(b.B_OutputMode[1], 1);
    EXPECT_EQ(c.B_OutputMode[0], 1);
}

TEST_F(SetOutputModeDialog, OKLogsAndTracesTheNewDeviceCode) {
    Mod({17, 0}, 1, 3);
    ctrl_zol::SetHostHooks(ConsoleHostHooks());
    // The log window has to exist before OK, or the command would have no list to appear in. The
    // second toggle closes it, so the log pointer must not be used after that.
    ToggleCommandStates(kLink);
    D_CommandStates* log = G_pCommandStates[kLink];
    ASSERT_NE(log, nullptr);
    TraceCapture trace;
    Open([&](D& d) {
        Pick(d, 19);
        guikit::Click(&d, IDOK);
    });
    const auto logged = [&] {
        for (int row = 0; row < log->m_List->GetItemCount(); ++row)
            if (log->m_List->GetItemText(row, 0) == "SetMode 26") return true;
        return false;
    };
    EXPECT_TRUE(guikit::WaitFor(logged));
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("New mode 26"); }));
    ToggleCommandStates(kLink);
    ctrl_zol::SetHostHooks({});
}

// ---- the Ostrell active-start offsets

class ActiveStart : public SetOutputModeDialog {
  protected:
    // Current module 3 and gated member 4 (type 18, sub-type 0, after 0x20090601), member 5 before the
    // gate; mode 1024x768 (device code 2), module 3's pair (-8, 4), member 4's (10, 10).
    void SetUp() override {
        SetOutputModeDialog::SetUp();
        G_V.G_nID = 3;
        Mod({18, 0, 0x20100101}, 0, 3, 3);
        Mod({18, 0, 0x20100101}, 0, 3, 4);
        // The gate is strictly greater: a firmware number equal to 0x20090601 is still outside it.
        // That makes member 5 the control that must receive no command and keep its zero pair.
        Mod({18, 0, 0x20090601}, 0, 3, 5);
        Pair(Self(), 2)[0] = -8;
        Pair(Self(), 2)[1] = 4;
        Pair(G_Module[kLink][4], 2)[0] = Pair(G_Module[kLink][4], 2)[1] = 10;
        Group({3, 4, 5});
    }
    static tmodule& Self() { return G_Module[kLink][3]; }
    static std::vector<int> Positions(D& d) {
        // Bars and texts are read separately so that a test fails when one of them is updated
        // without the other.
        return {d.m_XBar.GetScrollPos(), d.m_YBar.GetScrollPos(), std::stoi(d.GetDlgItemText(D::IDC_X_TEXT)),
                std::stoi(d.GetDlgItemText(D::IDC_Y_TEXT))};
    }
    static bool OffsetsEnabled(D& d, bool allDefault) {
        // These five controls must be enabled in either case; the argument only states what is
        // expected of the button that resets the whole table. A false result can therefore come
        // from either part.
        for (UINT id : {D::IDC_X_TEXT, D::IDC_Y_TEXT, D::IDC_X_BAR, D::IDC_Y_BAR, D::IDC_DEFAULT})
            if (!Enabled(d, id)) return false;
        return Enabled(d, D::IDC_ALL_DEFAULT) == allDefault;
    }
};

TEST_F(ActiveStart, StepsAreSentToEveryGatedMember) {
    Open([&](D& d) {
        guikit::SaveScreenshot(&d, "set_output_mode_ostrell");
        EXPECT_TRUE(OffsetsEnabled(d, true));
        int lo = 0, hi = 0;
        d.m_XBar.GetScrollRange(&lo, &hi);
        // X is kept even, so its range ends at 126, while Y can use the full signed byte up to
        // 127.
        EXPECT_EQ(std::vector<int>({lo, hi}), std::vector<int>({-128, 126}));
        d.m_YBar.GetScrollRange(&lo, &hi);
        EXPECT_EQ(std::vector<int>({lo, hi}), std::vector<int>({-128, 127}));
        EXPECT_EQ(Positions(d), std::vector<int>({-8, 4, -8, 4}));
        link.emu->ClearRecords();
        ClickScrollBar(d, D::IDC_Y_BAR, QStyle::SC_ScrollBarAddLine);
        // Y by 1; each member gets its own stored pair with the new Y; member 5 is not gated.
        EXPECT_EQ(ActiveStarts(), (std::vector<std::vector<int>>{{3, -8, 5}, {4, 10, 5}}));
        // The whole frame for module 3: 0x3F carries the ID in its high half, followed by its
        // complement 0xC0, then the data length 3 and its complement 0xFC, then the command 0x0C
        // with X -8 as 0xF8 and Y 5.
        EXPECT_EQ(FramesOf({0x0C}, 3).front(),
                  (std::vector<uint8_t>{0x55, 0xAA, 0x3F, 0xC0, 0x03, 0xFC, 0x0C, 0xF8, 0x05, 0x00}));
        link.emu->ClearRecords();
        ClickScrollBar(d, D::IDC_X_BAR, QStyle::SC_ScrollBarAddLine);
        // One line moves X by 2, from -8 to -6. Member 4 now takes the new X too, in place of its
        // own 10, and keeps the Y of 5 from the step before.
        EXPECT_EQ(ActiveStarts(), (std::vector<std::vector<int>>{{3, -6, 5}, {4, -6, 5}}));
        link.emu->ClearRecords();
        DropThumb(d, D::IDC_X_BAR, -11); // stored even, rounded toward zero
        EXPECT_EQ(Positions(d), std::vector<int>({-10, 5, -10, 5}));
        EXPECT_EQ(Pair(Self(), 2)[0], -10);
        EXPECT_EQ(Pair(G_Module[kLink][4], 2)[0], -10);
        EXPECT_EQ(Pair(G_Module[kLink][5], 2)[0], 0);
        link.emu->ClearRecords();
        ClickScrollBar(d, D::IDC_X_BAR, QStyle::SC_ScrollBarAddPage);
        // A page is 4, so X goes from -10 to -6.
        EXPECT_EQ(Positions(d)[0], -6);
        guikit::Click(&d, IDOK);
    });
}

TEST_F(ActiveStart, OnlyTheOpeningModeCanBeTrimmed) {
    // Mode index 1 has device code 9, so its pair is separate from the opening mode's pair at code
    // 2. A value of 20 shows that the bars follow the picked mode even though they are disabled.
    Pair(Self(), 9)[0] = 20; // 1280x1024
    Open([&](D& d) {
        Pick(d, 1);
        EXPECT_EQ(Positions(d), std::vector<int>({20, 0, 20, 0}));
        for (UINT id :
             {D::IDC_X_TEXT, D::IDC_Y_TEXT, D::IDC_X_BAR, D::IDC_Y_BAR, D::IDC_DEFAULT, D::IDC_ALL_DEFAULT})
            EXPECT_FALSE(Enabled(d, id)) << id;
        Pick(d, 0);
        EXPECT_TRUE(OffsetsEnabled(d, true));
        EXPECT_EQ(Positions(d), std::vector<int>({-8, 4, -8, 4}));
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_TRUE(ActiveStarts().empty()) << "Cancel without offset changes sends nothing";
}

TEST_F(ActiveStart, DefaultClearsTheModeAllDefaultTheTable) {
    Pair(Self(), 9)[0] = 20;
    Open([&](D& d) {
        guikit::Click(&d, D::IDC_DEFAULT);
        EXPECT_EQ(Positions(d), std::vector<int>({0, 0, 0, 0}));
        // Only the pair of the current mode is cleared and sent, to the two gated members. The
        // pair at code 9 must survive until the whole table is reset.
        EXPECT_EQ(ActiveStarts(), (std::vector<std::vector<int>>{{3, 0, 0}, {4, 0, 0}}));
        EXPECT_EQ(Pair(Self(), 2)[0], 0);
        EXPECT_EQ(Pair(Self(), 9)[0], 20);
        guikit::Click(&d, D::IDC_ALL_DEFAULT);
        EXPECT_EQ(Pair(Self(), 9)[0], 0);
        guikit::Click(&d, IDOK);
    });
}

TEST_F(ActiveStart, CancelPutsTheOpeningOffsetsBack) {
    Pair(Self(), 9)[0] = 20;
    Open([&](D& d) {
        guikit::Click(&d, D::IDC_ALL_DEFAULT);
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    // Each member gets back its own pair, not the current module's, and the pair at code 9 returns
    // although it is not the mode being shown.
    EXPECT_EQ(ActiveStarts(), (std::vector<std::vector<int>>{{3, -8, 4}, {4, 10, 10}}));
    EXPECT_EQ(Pair(Self(), 9)[0], 20);
    EXPECT_EQ(Pair(G_Module[kLink][4], 2)[1], 10);
}

// The module's Module.sys names the VESA output timing (bits 2 and 3 of its output timing byte) and
// holds the offsets of both banks: the dialog opens on the second bank's pair.
TEST_F(ActiveStart, TheSecondBankWhenTheModuleSysNamesTheVESATiming) {
    // The pairs start at byte 90. Code 2 is at 94 in the first bank and at 90 + 124 = 214 in the
    // second, and the last pair ends at byte 329, within the 331 bytes. The first bank's Y is left
    // at 0, so decoding replaces the 4 stored by SetUp.
    std::vector<BYTE> sys(331, 0);
    sys[45] = 0x0C;             // output timing byte: VESA
    sys[90 + 2 * 2] = BYTE(-8); // bank 0, device code 2
    sys[90 + 2 * (60 + 2)] = 6; // bank 1, device code 2
    sys[90 + 2 * (60 + 2) + 1] = BYTE(-3);
    DecodeModuleSys(kLink, 3, 0, sys.data(), int(sys.size()), nullptr);
    Open([&](D& d) {
        EXPECT_EQ(Positions(d), std::vector<int>({6, -3, 6, -3}));
        guikit::Click(&d, IDCANCEL);
    });
    // Only bit 3 remains set, which is not enough to select the second bank. The first dialog was
    // cancelled, so both banks still hold the decoded pairs.
    Self().B_OutputTiming[0] = 0x08; // normal timing: the first bank
    Open([&](D& d) {
        EXPECT_EQ(Positions(d), std::vector<int>({-8, 0, -8, 0}));
        guikit::Click(&d, IDCANCEL);
    });
}

// Mend: a mode whose device code has no pair (60 and above) offers no offsets.
TEST_F(ActiveStart, ADeviceCodeWithoutAPairDisablesTheOffsets) {
    // The pairs end at device code 59, so 60 is the first one without an entry. Going back to mode
    // 0, which does have a pair, must not enable the controls in this dialog session.
    Self().B_OutputMode[0] = 53; // device code 60
    Open([&](D& d) {
        EXPECT_FALSE(Enabled(d, D::IDC_X_BAR));
        EXPECT_FALSE(Enabled(d, D::IDC_ALL_DEFAULT));
        Pick(d, 0);
        EXPECT_FALSE(Enabled(d, D::IDC_X_BAR)) << "the tables were not saved at opening";
        guikit::Click(&d, IDCANCEL);
    });
}

} // namespace
} // namespace output_dialogs::set_output_mode_tests
