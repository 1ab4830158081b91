// The COM A editor: rate code and entry both ways, the mode lists by layout type, the slow-detection
// choice by firmware date and board, and what OK writes back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "firmware/com_a_setup.h"
#include "guikit/gui_kit.h"

namespace com_a_setup_tests {

namespace {

// The dialog's contents as first shown, copied out while the window is open so that the tests can
// check them after it has closed.
struct Opened {
    std::vector<std::string> rates, modes;
    std::string rate, mode, slow;
    bool rateEnabled = false, slowEnabled = false;
};

std::vector<std::string> Entries(CComboBox* c) {
    std::vector<std::string> out;
    for (int i = 0; i < c->GetCount(); ++i)
        out.push_back(c->GetLBText(i));
    return out;
}
// No selection (a negative index) gives an empty string, which is how a test sees a stored rate
// that has no row in the list.
std::string Shown(CComboBox* c) {
    return c->GetCurSel() < 0 ? std::string() : c->GetLBText(c->GetCurSel());
}

// Filled by position in the tests, so the order of the fields matters. OpenAndOk never applies
// `type`: the dialog gets its type from its constructor, and callers must pass the same value to
// both.
struct ComA {
    BYTE type, rate, mode;
    DWORD date = 0x20100101;
    BYTE isIPBoard = 1, noSlow = 0, moduleStyle = 0;
};

// Opens the dialog, reads what it shows, runs `act`, and ends it with OK.
Opened OpenAndOk(D_COMASetup& d, const ComA& s, const std::function<void(D_COMASetup&)>& act = {},
                 const std::string& shot = {}) {
    // The stored values go in before the dialog opens, because its lists are read as soon as the
    // callback runs.
    d.m_RateCode = s.rate;
    d.m_ModeByte = s.mode;
    d.m_FirmwareDate = s.date;
    d.m_IsIPBoard = s.isIPBoard;
    d.m_NoSlowDetect = s.noSlow;
    d.m_ModuleStyle = s.moduleStyle;
    Opened o;
    // The lists are read before `act`, so the result holds the opening state; a test that wants
    // the state after its picks must capture it inside `act`. The click on OK comes last and ends
    // the modal run.
    const INT_PTR result = guikit::RunModal(d, [&](CDialog& dlg) {
        auto& c = static_cast<D_COMASetup&>(dlg);
        o.rates = Entries(c.m_pBaudRate);
        o.modes = Entries(c.m_pMode);
        o.rate = Shown(c.m_pBaudRate);
        o.mode = Shown(c.m_pMode);
        o.slow = Shown(c.m_pSlowDetect);
        o.rateEnabled = c.m_pBaudRate->IsWindowEnabled();
        o.slowEnabled = c.m_pSlowDetect->IsWindowEnabled();
        if (!shot.empty()) guikit::SaveScreenshot(&dlg, shot);
        if (act) act(c);
        guikit::Click(&dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    return o;
}

} // namespace

// The two tables are not inverses: codes 1 to 5 share entry 3 with code 8, and entry 3 gives back
// only 8. Code 3 would thus turn into 8 on a plain round trip, which is why the dialog tests check
// that an untouched rate keeps its code.
TEST(COMASetupTables, RateCodeAndEntryBothWays) {
    const int entries[] = {1, 3, 3, 3, 3, 3, 0, 2, 3, 4, 5};
    for (BYTE code = 0; code <= 10; ++code)
        EXPECT_EQ(D_COMASetup::EntryOfRateCode(code), entries[code]) << int(code);
    EXPECT_EQ(D_COMASetup::EntryOfRateCode(11), -1);
    const BYTE codes[] = {6, 0, 7, 8, 9, 10};
    for (int entry = 0; entry < 6; ++entry)
        EXPECT_EQ(D_COMASetup::RateCodeOfEntry(entry), codes[entry]);
}

struct ListCase {
    const char* name;
    BYTE type, isIPBoard;
    std::vector<std::string> modes;
    bool has115200;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes, so it must stay in the namespace of ListCase.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}
class COMASetupLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(COMASetupLists, RatesAndModesByType) {
    const ListCase& c = GetParam();
    D_COMASetup d(nullptr, c.type);
    // Rate code 8 is entry 3, "38400 bps", which every type lists; mode 0 keeps the rate list
    // enabled.
    const Opened o =
        OpenAndOk(d, {c.type, 8, 0, 0x20100101, c.isIPBoard}, {}, std::string("com_a_setup_") + c.name);
    EXPECT_EQ(o.modes, c.modes);
    // The sixth rate is 115200, entry 5, listed here only for type 18 with isIPBoard 0.
    EXPECT_EQ(o.rates.size(), c.has115200 ? 6u : 5u);
    EXPECT_EQ(o.rate, "38400 bps");
    EXPECT_EQ(o.mode, "Normal");
    EXPECT_TRUE(o.rateEnabled);
}

INSTANTIATE_TEST_SUITE_P(
    Types, COMASetupLists,
    ::testing::Values(ListCase{"Type15", 15, 0, {"Normal", "Load File", "TSL V3.1"}, false},
                      ListCase{"Type17", 17, 0, {"Normal", "Load File"}, false},
                      ListCase{"Type18", 18, 1, {"Normal", "Load File", "TSL"}, false},
                      ListCase{"Type18SerialBoard", 18, 0, {"Normal", "Load File", "TSL"}, true}),
    [](const auto& p) { return std::string(p.param.name); });

// Only the low four bits choose the mode: 0x42 shows "Load File" just as 0x02 does. The rate list
// is enabled for "Normal" alone.
TEST(COMASetupDialog, StoredModesSelectTheirEntryAndTheRateList) {
    struct {
        BYTE type, mode;
        const char* shown;
        bool rateEnabled;
    } cases[] = {{15, 0x02, "Load File", false},
                 {18, 0x04, "TSL", false},
                 {15, 0x04, "TSL V3.1", false},
                 {17, 0x00, "Normal", true},
                 {17, 0x42, "Load File", false}};
    for (const auto& c : cases) {
        D_COMASetup d(nullptr, c.type);
        const Opened o = OpenAndOk(d, {c.type, 6, c.mode});
        EXPECT_EQ(o.mode, c.shown) << int(c.type) << " " << int(c.mode);
        EXPECT_EQ(o.rateEnabled, c.rateEnabled) << int(c.type) << " " << int(c.mode);
    }
}

TEST(COMASetupDialog, ChoosingNormalEnablesTheRateListAgain) {
    D_COMASetup d(nullptr, 15);
    bool enabledAfter = false;
    // Opens on "Load File" with the rate list greyed. The enabled state is read inside the
    // callback, since OK closes the dialog right after it.
    OpenAndOk(d, {15, 6, 0x02}, [&](D_COMASetup& c) {
        guikit::PickRow(&c, D_COMASetup::IDC_MODE, 0);
        enabledAfter = c.m_pBaudRate->IsWindowEnabled();
    });
    EXPECT_TRUE(enabledAfter);
    EXPECT_EQ(d.m_ModeByte & 0x0F, 0);
}

TEST(COMASetupDialog, OkKeepsBits467AndTheStoredRateUnlessARateIsPicked) {
    // Rate code 3 (1200) shows as 38400 and stays 3 without a pick.
    D_COMASetup kept(nullptr, 15);
    // The stored byte is 0xFF. Its low bits, 0x0F, match no listed mode and come back as 0, while
    // bits 4, 6 and 7 (0xD0) pass through, giving 0xF0.
    const Opened o = OpenAndOk(kept, {15, 3, 0xD0 | 0x20 | 0x0F});
    EXPECT_EQ(o.rate, "38400 bps");
    EXPECT_EQ(kept.m_RateCode, 3);
    EXPECT_EQ(kept.m_ModeByte, 0xD0 | 0x20); // slow entry shown from bit 5, mode bits cleared

    // A rate without an entry (115200 on type 17) keeps its code.
    D_COMASetup none(nullptr, 17);
    // Code 10 maps to entry 5, but type 17 lists only entries 0 to 4, so nothing is selected.
    EXPECT_EQ(OpenAndOk(none, {17, 10, 0}).rate, "");
    EXPECT_EQ(none.m_RateCode, 10);

    D_COMASetup picked(nullptr, 18);
    // The rate is picked first, while "Normal" still has its list enabled. Row 4 stores code 9
    // even though "TSL" is chosen afterwards, and "TSL" puts 4 in the low bits beside the kept
    // 0x40.
    OpenAndOk(picked, {18, 3, 0x40}, [](D_COMASetup& c) {
        guikit::PickRow(&c, D_COMASetup::IDC_BAUD_RATE, 4);
        guikit::PickRow(&c, D_COMASetup::IDC_MODE, 2);
    });
    EXPECT_EQ(picked.m_RateCode, 9);
    EXPECT_EQ(picked.m_ModeByte, 0x44);

    // Code 3 shows as 38400: picking that entry is a pick, and stores its code 8.
    D_COMASetup same(nullptr, 15);
    // The row picked is the one already shown, so comparing the selection before and after could
    // not tell this from no pick.
    OpenAndOk(same, {15, 3, 0}, [](D_COMASetup& c) { guikit::PickRow(&c, D_COMASetup::IDC_BAUD_RATE, 3); });
    EXPECT_EQ(same.m_RateCode, 8);
}

TEST(COMASetupDialog, SlowDetectionByFirmwareBoardAndAudioState) {
    // The slow entry picked where the list can be used; a greyed list keeps the stored bit 5 unless
    // the firmware was read as too old for it.
    struct {
        const char* name;
        ComA s;
        bool enabled;
        BYTE bit5AfterSlow;
    } cases[] = {
        {"old firmware", {15, 6, 0x20, 0x20090331}, false, 0},
        {"no firmware date read", {15, 6, 0x20, 0}, false, 0x20},
        {"new firmware", {15, 6, 0x00, 0x20090401}, true, 0x20},
        {"type 17 no slow detect", {17, 6, 0x20, 0x20100101, 1, 1}, false, 0x20},
        {"type 17", {17, 6, 0x00, 0x20100101, 1, 0}, true, 0x20},
        {"type 18 off the network board", {18, 6, 0x20, 0x20100101, 0, 0, 3}, false, 0x20},
        {"type 18 network board", {18, 6, 0x00, 0x20100101, 1, 0, 4}, true, 0x20},
    };
    for (const auto& c : cases) {
        D_COMASetup d(nullptr, c.s.type);
        const Opened o = OpenAndOk(d, c.s, [](D_COMASetup& dlg) {
            // Row 1 sets bit 5. A greyed list is left untouched, so those cases show what OK does
            // by itself.
            if (dlg.m_pSlowDetect->IsWindowEnabled()) guikit::PickRow(&dlg, D_COMASetup::IDC_SLOW_DETECT, 1);
        });
        EXPECT_EQ(o.slowEnabled, c.enabled) << c.name;
        EXPECT_EQ(d.m_ModeByte & 0x20, c.bit5AfterSlow) << c.name;
    }
}

} // namespace com_a_setup_tests
