// The Update button through the loader seam: a dialog whose loaders record their calls and return the
// results the case chooses; the boxes, beeps, owner window and flags around them.
#include <map>
#include <set>

#include "platform/clock.h"
#include "platform/sound.h"
#include "startup/connection_mode.h"
#include "update_bios_fixture.h"

namespace firmware_test::update_dispatch_tests {
namespace {

// Replaces the loaders with recorders, so pressing Update runs the dialog's real choice of steps,
// boxes and window handling without touching any hardware. A loader that is not overridden here
// would really run.
class SeamDialog : public D_UpdataBIOS {
  public:
    SeamDialog(CWnd* owner, int standalone) : D_UpdataBIOS(owner, standalone) {}
    std::vector<std::string> calls;
    // Names as they are recorded. For a loader that takes a path the path belongs to the name, so
    // "UpdateUBFPGA(RUVUB)" fails that call while "UpdateUBFPGA" alone matches nothing.
    std::set<std::string> failing;
    std::map<std::string, bool> ownerMinimised; // at the call

    BOOL Call(const std::string& name) {
        calls.push_back(name);
        // Samples the owner's state at the moment of the call, since it is restored before Press
        // can look at it. A second call with the same name overwrites the first sample.
        if (m_pParentWnd) ownerMinimised[name] = m_pParentWnd->IsIconic() != 0;
        return failing.count(name) ? FALSE : TRUE;
    }
    BOOL Call(const std::string& name, const std::string& path) { return Call(name + "(" + path + ")"); }

    BOOL UpdateOSDFont() override { return Call("UpdateOSDFont"); }
    BOOL UpdateBootLogo() override { return Call("UpdateBootLogo"); }
    // Only the first argument, the file's path, is recorded. It shows which kind the dialog chose
    // for the style.
    BOOL UpdateMBFPGA(std::string p, std::string, std::string) override { return Call("UpdateMBFPGA", p); }
    BOOL UpdateUBFPGA(std::string p, std::string, std::string) override { return Call("UpdateUBFPGA", p); }
    BOOL UpdateClockBackground() override { return Call("UpdateClockBackground"); }
    BOOL UpdateScreenLogo() override { return Call("UpdateScreenLogo"); }
    BOOL UpdateCPLD(std::string p, std::string, std::string) override { return Call("UpdateCPLD", p); }
    BOOL UpdateOSDData() override { return Call("UpdateOSDData"); }
    BOOL UpdateMeterBackground() override { return Call("UpdateMeterBackground"); }
    BOOL UpdateC20Java() override { return Call("UpdateC20Java"); }
    BOOL UpdateC20C() override { return Call("UpdateC20C"); }
    BOOL C21() override { return Call("C21"); }
    BOOL UpdateOstrellISP() override { return Call("UpdateOstrellISP"); }
    BOOL Upload_8668() override { return Call("Upload_8668"); }
    BOOL UpdateMCU8051() override { return Call("UpdateMCU8051"); }
    BOOL gm1601() override { return Call("gm1601"); }
    BOOL ST8028() override { return Call("ST8028"); }
    BOOL UpdateHYD2x2vUB1601() override { return Call("UpdateHYD2x2vUB1601"); }
    BOOL BurnAX11015CB_MainFuntion() override { return Call("BurnAX11015CB_MainFuntion"); }
    BOOL UpdateAX11015OverIP() override { return Call("UpdateAX11015OverIP"); }
    BOOL UpdateAX11015BootLoader() override { return Call("UpdateAX11015BootLoader"); }
};

// A top-level owner window for the dialog, so minimise and restore can be seen.
class Owner : public CDialog {
  public:
    // Borrows the template of Communication Modes but is a plain CDialog, so the handling tied to
    // that dialog's flag stays out of these tests. The last test uses the real class.
    Owner() : CDialog(D_SetCommMode2::IDD, nullptr) {}
};

class Dispatch : public UpdateBIOSTest {
  protected:
    void SetUp() override {
        UpdateBIOSTest::SetUp();
        // Packs a beep into one number, frequency times 1000 plus length: 800 Hz for 50 ms becomes
        // 800050, the value Steps expects.
        SetBeepHook([this](DWORD f, DWORD ms) { beeps.push_back(f * 1000 + ms); });
        // Every kind names its file by its stem, so a call shows which kind it was given.
        for (int k = 0; k < kFirmwareKindCount; ++k) {
            const std::string stem = KindKeys(static_cast<FirmwareKind>(k)).stem;
            Store(KindKeys(static_cast<FirmwareKind>(k)).pathKey, stem);
        }
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to be removed before the fixture goes, or a
        // later beep would call into a dead object.
        SetBeepHook(nullptr);
        UpdateBIOSTest::TearDown();
    }

    // The two flags are read while the dialog is still open, right after the click returns.
    // ownerMinimisedAfter is read once the dialog has closed but before the owner is destroyed.
    struct Outcome {
        std::vector<std::string> calls, boxes;
        std::map<std::string, bool> ownerMinimised;
        bool ownerMinimisedAfter = false;
        BYTE isMin = 0, isRestore = 0;
    };
    // Presses Update in a dialog owned by a shown window, with the boxes ticked and the failing loaders.
    Outcome Press(int standalone, int selType, int style, std::vector<UINT> ticked,
                  std::set<std::string> failing, int cbType = 2,
                  const std::function<void(D_UpdataBIOS&)>& more = {}) {
        Owner owner;
        owner.Create(D_SetCommMode2::IDD);
        owner.ShowWindow(SW_SHOW);
        SeamDialog d(&owner, standalone);
        d.failing = std::move(failing);
        guikit::DialogAnswers answers;
        Outcome out;
        guikit::RunModal(d, [&](CDialog&) {
            d.m_SelType = selType;
            d.m_SelFirmware = cbType;
            d.m_FirmwareType = static_cast<BYTE>(style);
            // Keeps the run off the network by default, so no address is needed. The extra
            // callback runs later and can turn it on again, as the empty address test does.
            d.m_IsIP = 0;
            for (UINT id : ticked)
                d.CheckDlgButton(static_cast<int>(id), BST_CHECKED);
            if (more) more(d);
            guikit::Click(&d, D_UpdataBIOS::IDC_UPDATE);
            out.isMin = d.m_isMin;
            out.isRestore = d.m_isRestore;
        });
        out.calls = d.calls;
        out.ownerMinimised = d.ownerMinimised;
        out.ownerMinimisedAfter = owner.IsIconic() != 0;
        for (const auto& a : answers.Asked())
            out.boxes.push_back(a.caption + ": " + a.text);
        // The owner is destroyed only after its state was read and the boxes were copied.
        owner.DestroyWindow();
        return out;
    }
    std::vector<DWORD> beeps;
};

// One press of Update and its full outcome. The order of the ticked ids has no effect on the
// expected calls: the TEQ case ticks 1651 before 1656, yet the main board runs first.
struct StepCase {
    const char* label;
    int style;
    std::vector<UINT> ticked;
    std::set<std::string> failing;
    std::vector<std::string> calls;
    std::vector<std::string> boxes;
    int beeps;
};

// GoogleTest finds this by argument lookup and prints the label for a parameter. Without it the
// struct would be shown as raw bytes.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.label;
}

class Steps : public Dispatch, public ::testing::WithParamInterface<StepCase> {};

// The steps run in the table's order with the style's routine and kind; each one done beeps; a failure
// stops the run with its box, and "Reboot module..." follows only a run without one.
TEST_P(Steps, RunInOrderAndStopAtAFailure) {
    const StepCase& c = GetParam();
    // Must exist before Press, because it records the sleeps that are counted at the end.
    FakeClock clock;
    const Outcome o = Press(0, 1, c.style, c.ticked, c.failing);
    EXPECT_EQ(o.calls, c.calls);
    EXPECT_EQ(o.boxes, c.boxes);
    EXPECT_EQ(beeps, std::vector<DWORD>(static_cast<size_t>(c.beeps), 800 * 1000 + 50));
    EXPECT_EQ(o.isMin, 1);
    EXPECT_EQ(o.isRestore, 1);
    EXPECT_FALSE(o.ownerMinimisedAfter);
    for (const auto& [call, minimised] : o.ownerMinimised)
        EXPECT_TRUE(minimised) << call;
    // The dialog comes to the front once: at the end, or before a failure's box (topmost for 300 ms).
    int pauses = 0;
    // Adds 1 for each sleep of exactly 300 ms and ignores other lengths, so two trips to the
    // front, or none, fail the check.
    for (DWORD s : clock.Sleeps())
        pauses += s == 300;
    EXPECT_EQ(pauses, 1);
}

// Beeps count finished boxes, not loader calls. In style 0 eight boxes give seven calls but eight
// beeps, since 1651 has no routine there. In Gm1601FailsStyle5 the OSD data beeps once and the
// failing gm1601 does not. A failure in style 6 shows no box, and no reboot message either.
const StepCase kSteps[] = {
    {"AllEightOfStyle0",
     0,
     {1656, 1657, 1646, 1647, 1651, 1648, 1650, 1649},
     {},
     {"UpdateMBFPGA(RUVMB)", "UpdateCPLD(RUVMB2)", "UpdateUBFPGA(RUVUB)", "UpdateBootLogo",
      "UpdateScreenLogo", "UpdateClockBackground", "UpdateOSDFont"},
     {"Warning: Reboot module..."},
     8},
    {"UBFailsBeforeTheBootLogoStyle0",
     0,
     {1646, 1648},
     {"UpdateUBFPGA(RUVUB)"},
     {"UpdateUBFPGA(RUVUB)"},
     {"Error: Update UB firmware Error!!..."},
     0},
    {"UBFailsStyle1",
     1,
     {1646, 1648},
     {"UpdateUBFPGA(ZOLUB)"},
     {"UpdateUBFPGA(ZOLUB)"},
     {"Error: Update UB-S firmware Error!!..."},
     0},
    {"UBFailsStyle6WithoutABoxOfItsOwn",
     6,
     {1646, 1648},
     {"UpdateUBFPGA(HYD4HUB)"},
     {"UpdateUBFPGA(HYD4HUB)"},
     {},
     0},
    {"TEQMeterAndNoClock",
     2,
     {1651, 1649, 1656},
     {},
     {"UpdateMBFPGA(TEQMB)", "UpdateMeterBackground"},
     {"Warning: Reboot module..."},
     3},
    {"BrennicEPFFails",
     7,
     {1657},
     {"UpdateCPLD(MirrowEPF)"},
     {"UpdateCPLD(MirrowEPF)"},
     {"Error: Update Brennic-C-A EPF firmware Error!!..."},
     0},
    {"ST8028AfterTheOSDDataStyle7", 7, {1647, 1651}, {}, {"ST8028"}, {"Warning: Reboot module..."}, 2},
    {"Gm1601FailsStyle5",
     5,
     {1651, 1647},
     {"gm1601"},
     {"UpdateOSDData", "gm1601"},
     {"Error: Update gm1601 firmware Error!!..."},
     1},
    {"Halvard2H2UCPLDAndLogo",
     8,
     {1657, 1648},
     {},
     {"UpdateCPLD(Halvard2H2UCPLD)", "UpdateBootLogo"},
     {"Warning: Reboot module..."},
     2},
};

INSTANTIATE_TEST_SUITE_P(BoxesStyleFailure, Steps, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& p) {
                             return std::string(p.param.label);
                         });

// With no step to run, the warning is the only result: no loader, no beep, and the owner is not
// left minimised.
TEST_F(Dispatch, NothingTickedAsksToCheckAgain) {
    const Outcome o = Press(0, 1, 0, {}, {});
    EXPECT_TRUE(o.calls.empty());
    EXPECT_EQ(o.boxes, std::vector<std::string>{"WARNING: Check update F/W again..."});
    EXPECT_TRUE(beeps.empty());
    EXPECT_FALSE(o.ownerMinimisedAfter);
}

// Standalone over the network: an empty address is refused before anything runs.
TEST_F(Dispatch, AnEmptyAddressIsRefusedBeforeAnyStep) {
    const Outcome o = Press(1, 1, 0, {1648}, {}, 2, [](D_UpdataBIOS& d) {
        d.m_IsIP = 1;
        // Address 0 counts as empty. Row F is ticked, so it is the address and not a missing
        // choice that stops the run.
        d.m_OthersIP.SetAddress(0);
    });
    EXPECT_TRUE(o.calls.empty());
    EXPECT_EQ(o.boxes, std::vector<std::string>{"WARNING: IP Address is empty..."});
    EXPECT_EQ(o.isRestore, 1);
    EXPECT_FALSE(o.ownerMinimisedAfter);
}

struct CBCase {
    int type;
    int standalone;
    const char* loader; // "": none called
    const char* box;    // on failure; "": none
};

// Each CB type calls its loader (the standalone ones only standalone) and shows its box on a failure;
// no "Reboot module..." follows a CB run.
TEST_F(Dispatch, TheCBTableCallsEachLoaderAndShowsItsBox) {
    FakeClock clock;
    const CBCase cases[] = {
        {0, 0, "UpdateC20Java", "Update C20Java firmware Error!!..."},
        {1, 1, "UpdateC20C", "Update C20C firmware Error!!..."},
        {2, 1, "C21", "Update C21 firmware Error!!..."},
        {4, 1, "UpdateOstrellISP", "Update Ostrell firmware Error!!..."},
        {9, 1, "UpdateOstrellISP", "Update Ostrell firmware Error!!..."},
        {5, 1, "Upload_8668", ""},
        {6, 1, "UpdateMCU8051", "Update RUV8001U MCU(8051) firmware Error!!..."},
        {8, 1, "BurnAX11015CB_MainFuntion", "Update AX11015 Firmware Error!!"},
        {10, 1, "UpdateAX11015OverIP", "Update Firmware Error!!"},
        {11, 1, "UpdateHYD2x2vUB1601", "Update HYD2x2v UB1601 Firmware Error!!"},
        {7, 1, "UpdateAX11015BootLoader", "Update AX11015 Bootloader firmware Error!!"},
        {4, 0, "", ""},
        {7, 0, "", ""},
        {3, 1, "", ""},
    };
    for (const CBCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.standalone ? " standalone" : " attached"));
        // Runs each row twice, once succeeding and once failing. For a row without a loader the
        // failing set holds an empty name that matches no call, so both runs must do nothing.
        for (bool fails : {false, true}) {
            const std::string loader = c.loader;
            const Outcome o = Press(c.standalone, 0, 0, {},
                                    fails ? std::set<std::string>{loader} : std::set<std::string>{}, c.type);
            EXPECT_EQ(o.calls,
                      loader.empty() ? std::vector<std::string>{} : std::vector<std::string>{loader});
            const std::string box = c.box;
            EXPECT_EQ(o.boxes, fails && !box.empty() ? std::vector<std::string>{"Error: " + box}
                                                     : std::vector<std::string>{});
            if (!loader.empty()) {
                EXPECT_TRUE(o.ownerMinimised.at(loader));
            }
            // A started boot-loader job restores the owner itself.
            const bool started = c.type == 7 && c.standalone && !fails;
            // After a successful start of type 7 the owner is still minimised and isRestore stays
            // 0, because the job is still to restore it. If the start fails, the dialog restores
            // the owner as for the other types.
            EXPECT_EQ(o.ownerMinimisedAfter, started);
            EXPECT_EQ(o.isRestore, started ? 0 : 1);
        }
    }
    EXPECT_TRUE(beeps.empty());
}

// Opened by Communication Modes, the update clears its restore-on-activation flag and sets it again at
// a normal end; the flag makes an activation restore the dialog.
TEST_F(Dispatch, TheCommunicationModesFlagIsClearedDuringAnUpdate) {
    D_SetCommMode2 modes;
    modes.Create(D_SetCommMode2::IDD);
    modes.ShowWindow(SW_SHOW);
    modes.m_RestoreOnActivate = 1;
    // The failing round comes first. It leaves the flag at 0 and the test does not set it again,
    // so the 1 after the second round must come from the update. The activation check after the
    // loop also depends on ending with that 1.
    for (bool fails : {true, false}) {
        SeamDialog d(&modes, 1);
        if (fails) d.failing = {"UpdateBootLogo"};
        // Starts at 9, a value the flag does not take here, so the comparison cannot pass if the
        // callback did not run.
        BYTE during = 9;
        d.failing.insert("probe");
        guikit::DialogAnswers answers;
        guikit::RunModal(d, [&](CDialog&) {
            d.m_SelType = 1;
            d.m_IsIP = 0;
            d.CheckDlgButton(1648, BST_CHECKED);
            d.CheckDlgButton(1650, BST_CHECKED);
            guikit::Click(&d, D_UpdataBIOS::IDC_UPDATE);
            // Read after the click has returned, so this is the flag as the update left it: 0 if
            // it stopped at the failing boot logo, 1 after a normal end.
            during = modes.m_RestoreOnActivate;
        });
        EXPECT_EQ(during, fails ? 0 : 1);
    }
    // With the flag set, the activation message alone must bring the minimised window back.
    modes.ShowWindow(SW_MINIMIZE);
    modes.SendMessage(WM_ACTIVATEAPP, 1, 0);
    EXPECT_FALSE(modes.IsIconic());
    modes.DestroyWindow();
}

} // namespace
} // namespace firmware_test::update_dispatch_tests
