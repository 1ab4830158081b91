// The Setting Clock dialog at opening: caption, time edits, time zone default, and which controls
// are enabled, shown and checked for each kind of module and for group mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <unistd.h>

#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "osd/setting_clock.h"
#include "platform/tagwright.h"

namespace setting_clock_tests {

namespace {

namespace fs = std::filesystem;
using D = D_SettingClock;

// Every test works on this one slot: Module() fills it and Open() shows it, so a value changed in
// the globals between two Open() calls is what the second dialog starts from.
constexpr int kLink = 7;
constexpr int kId = 3;

// Every control of the dialog that the user can operate.
constexpr int kOperable[] = {1574, 1571, 1715, 1568, 1569, 1570, 1731, 1575, 1734, 1635, 1636, 2151, 2152,
                             2153, 1563, 1564, 1160, 1033, 1518, 1517, 1716, 1717, 1718, 1720, 1719, 1721,
                             1936, 1724, 1723, 1567, 1566, 1107, 1032, 1580, 1349, 1,    2};

// Versions are dates written as hex digits, so comparing them as plain integers puts them in date
// order: 0x20060321 is below 0x20060322. A short list such as {0x20070111} sets bios alone and
// leaves the other two at 0.
struct Firmware {
    DWORD bios = 0x20080101, mainBoard = 0, osd = 0;
};

class SettingClock : public ::testing::Test {
  protected:
    // The table is cleared here because Module() sets only the type and the versions. Each other
    // field of the record that a test doesn't set depends on this clearing.
    void SetUp() override {
        ClearModuleTable();
        // The process id keeps test processes that run at the same time from sharing one ini file.
        // The remove that follows drops a file left under the same id, and does nothing if there
        // is none.
        ini_ = fs::temp_directory_path() / ("setting_clock_" + std::to_string(::getpid()) + ".ini");
        fs::remove(ini_);
        G_InitialDataIni = ini_.string();
    }
    void TearDown() override {
        // The label editor is reached through an id of its own and not through the dialog object,
        // so it is removed here separately, before the next test asks for its state under the same
        // id.
        JRP_DelLabelDialog(D::kLabelEditor);
        G_InitialDataIni.clear();
        ClearModuleTable();
        fs::remove(ini_);
    }

    // Returns the global record itself, so later writes through the reference are seen by the next
    // Open(). Nothing else in the record is reset: in a loop, fields set for one case are still
    // there for the next, and each case has to set all the fields it depends on.
    static tmodule& Module(int type, Firmware fw = {}) {
        G_ZOLNet[kLink].m_BIOSver[kId] = fw.bios;
        G_ZOLNet[kLink].m_MBDBIOSver[kId] = fw.mainBoard;
        G_ZOLNet[kLink].m_OSDBIOSver[kId] = fw.osd;
        tmodule& m = G_Module[kLink][kId];
        m.I_Style = type;
        return m;
    }

    // Opens the dialog, runs `check` on it, saves a screenshot and cancels with a click.
    static void Open(int group, const std::string& shot, const std::function<void(D&)>& check) {
        // The last argument picks the mode: 0 opens the dialog for a module, 1 for a group.
        D d(nullptr, kLink, kId, 0, group);
        bool leftOpen = false;
        guikit::RunModal(
            d,
            [&](CDialog& dlg) {
                // The cast relies on the dialog passed in being the D given to RunModal. A failing
                // ASSERT inside check returns from check alone, so the screenshot and the Cancel
                // click still follow and the dialog doesn't stay up.
                check(static_cast<D&>(dlg));
                EXPECT_FALSE(guikit::SaveScreenshot(&dlg, "setting_clock_" + shot).empty());
                guikit::Click(&dlg, IDCANCEL);
            },
            &leftOpen);
        EXPECT_FALSE(leftOpen);
    }

    // These helpers use the result of GetDlgItem directly, so the id must belong to a control that
    // the dialog really has.
    static bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    static bool Visible(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowVisible(); }
    static bool Checked(CDialog& d, int id) { return d.IsDlgButtonChecked(id) == BST_CHECKED; }
    // Tests compare this set as a whole, so a control wrongly enabled fails just as one wrongly
    // disabled does. A control new to the dialog is noticed only once its id is in kOperable.
    static std::set<int> EnabledControls(CDialog& d) {
        std::set<int> out;
        for (const int id : kOperable)
            if (Enabled(d, id)) out.insert(id);
        return out;
    }

    fs::path ini_;
};

// The zone default at opening: (B_TimeZone, B_CountType) -> B_TimeZone after, selection, Daylight.
struct ZoneCase {
    const char* name;
    BYTE timeZone, countType, after;
    int selected;
    bool daylight;
};
// SettingClock already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class SettingClockZone : public SettingClock, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(SettingClockZone, OpensOnTheStoredOrDefaultZone) {
    const ZoneCase& z = GetParam();
    tmodule& m = Module(15);
    m.B_ClockSetting = z.timeZone;
    m.B_Clock[0].ClockCount = z.countType;
    Open(0, std::string("zone_") + z.name, [&](D& d) {
        // Read while the dialog is still up and before Cancel, so a changed value shows that
        // opening alone writes the default zone back to the record.
        EXPECT_EQ(m.B_ClockSetting, z.after);
        // With 74 entries the valid indexes run from 0 to 73; the cases beyond the list are chosen
        // against this limit.
        EXPECT_EQ(d.m_TimeZoneCombo.GetCount(), 74);
        EXPECT_EQ(d.m_TimeZoneCombo.GetCurSel(), z.selected);
        EXPECT_EQ(Checked(d, D::IDC_DAYLIGHT), z.daylight);
        EXPECT_EQ(d.m_TimeZone, z.after);
    });
}

// Without bit 0x20 in countType the zone counts as not stored, and 0x19 (25, Greenwich) is ORed
// in: 0x04 gives 0x1D, row 29, while 0x45 gives 0x5D, which is 93 and past the list, so plain 0x19
// is used. 0x80 becomes 0x99 with its top bit kept, yet Daylight opens unchecked. With 0x20 set
// the byte is left alone: 0x83 is row 3 with Daylight, and 0x50 (80) stays in the record though
// row 25 is selected.
INSTANTIATE_TEST_SUITE_P(Zones, SettingClockZone,
                         ::testing::Values(ZoneCase{"EmptyRecordGreenwich", 0x00, 0, 0x19, 25, false},
                                           ZoneCase{"CountUpDaylightBitKept", 0x80, 1, 0x99, 25, false},
                                           ZoneCase{"OrBeyondTheListGreenwich", 0x45, 0, 0x19, 25, false},
                                           ZoneCase{"OrWithinTheListStays", 0x04, 0, 0x1D, 29, false},
                                           ZoneCase{"StoredZoneWithDaylight", 0x83, 0x20, 0x83, 3, true},
                                           ZoneCase{"StoredIndexBeyondTheList", 0x50, 0x20, 0x50, 25, false}),
                         [](const ::testing::TestParamInfo<ZoneCase>& p) {
                             // GoogleTest puts this string into the test's name, so case names
                             // must be unique and made of letters, digits and underscores.
                             return std::string(p.param.name);
                         });

TEST_F(SettingClock, ModuleModeCaptionAndThePcsUtcTime) {
    Module(15);
    const char* old = std::getenv("TZ");
    // The value is copied because setenv may invalidate the pointer from getenv. After that, old
    // serves only to tell an unset variable from a set one.
    const std::string saved = old ? old : "";
    setenv("TZ", "Asia/Kathmandu", 1); // +05:45: local minutes never equal UTC minutes
    // localtime_r isn't required to read TZ again by itself, so the change is made effective here,
    // and once more after the old value is back.
    tzset();
    Open(0, "module_free_run", [&](D& d) {
        EXPECT_EQ(d.GetWindowText(), "Clock Properties - Module");
        // The expected time comes from a separate date process, so it doesn't depend on this
        // process's own time zone state.
        FILE* p = popen("TZ=Asia/Kathmandu date -u '+%-H %-M'", "r");
        ASSERT_NE(p, nullptr);
        int h = -1, min = -1;
        ASSERT_EQ(std::fscanf(p, "%d %d", &h, &min), 2);
        pclose(p);
        // The dialog read the time first: the same minute, or the one before when a minute began.
        const int shown =
            std::stoi(d.GetDlgItemText(D::IDC_HOURS)) * 60 + std::stoi(d.GetDlgItemText(D::IDC_MINUTES));
        // Adding a day before the modulo covers midnight: 23:59 shown (1439) against 0:00 from
        // date gives 0 - 1439 + 1440 = 1, an allowed lag.
        const int lag = ((h * 60 + min) - shown + 1440) % 1440;
        EXPECT_TRUE(lag == 0 || lag == 1) << shown << " vs " << h << ":" << min;
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // A dialog that showed local time would fail here: at 10:20 UTC the local clock reads
        // 16:05, so the minutes differ by 45 within the hour.
        EXPECT_NE(d.GetDlgItemText(D::IDC_MINUTES), std::to_string(local.tm_min));
        const int sec = std::stoi(d.GetDlgItemText(D::IDC_SECONDS));
        EXPECT_TRUE(sec >= 0 && sec <= 59);
        EXPECT_TRUE(Checked(d, D::IDC_FREE_RUN));
        EXPECT_TRUE(Checked(d, D::IDC_DOWN));
        EXPECT_TRUE(Enabled(d, D::IDC_UP));
        EXPECT_TRUE(Enabled(d, D::IDC_PC_GMT_TIME));
        EXPECT_TRUE(Checked(d, D::IDC_HIDE_CLOCK)); // stays-visible bit clear
        const QImage& preview = d.m_PreviewBitmap.Image();
        EXPECT_EQ(preview.size(), QSize(512, 256));
        // The first and the last pixel of the 512 by 256 image are both checked, so a black fill
        // that stops short of the far corner is noticed.
        EXPECT_EQ(guikit::PixelAt(preview, 0, 0), RGB(0, 0, 0));
        EXPECT_EQ(guikit::PixelAt(preview, 511, 255), RGB(0, 0, 0));
    });
    // TZ belongs to the whole process, so later tests would inherit it. An unset variable has to
    // be unset again, since an empty TZ means UTC and not the system's zone.
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(SettingClock, GroupModeWithASourceLeavesOnlyTheLookAndLabel) {
    tmodule& m = Module(15);
    tclock& c = m.B_Clock[0];
    // The time source is a number stored from bit 2 upwards, next to the single-bit flags; the
    // shift binds tighter than the OR, so no brackets are needed.
    c.ClockFlags = kClockShown | kSourceSlave << 2 | kClockStaysInFullScreen;
    c.ClockLabelFlags = kLabelShown;
    c.ClockCount = 0x11;
    // A text is stored on purpose: the empty label edit checked below then proves that group mode
    // doesn't load it.
    std::strcpy(reinterpret_cast<char*>(c.ClockText), "LOBBY");
    Open(1, "group_slave", [&](D& d) {
        EXPECT_EQ(d.GetWindowText(), "Clock Properties - Group");
        EXPECT_EQ(EnabledControls(d), (std::set<int>{1574, 1715, 1568, 1569, 1570, 1635, 1636, 1160, 1716,
                                                     1717, 1718, 1720, 1719, 1721, 1, 2}));
        EXPECT_FALSE(Visible(d, D::IDC_LABEL_TEXT));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LABEL_TEXT), ""); // no stored text in group mode
        EXPECT_TRUE(Checked(d, 1717));
        EXPECT_FALSE(Checked(d, D::IDC_HIDE_CLOCK));
        // Nothing follows the slash, because in group mode there is no label text to count.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_TOTAL_CHARACTERS), "Total Characters: 32 / ");
    });
}

TEST_F(SettingClock, GroupModeFreeRunKeepsTheTimeButNeverTheLabelEdit) {
    tmodule& m = Module(15);
    // ClockFlags stays zero from the cleared table, and zero in the source bits is Free run.
    m.B_Clock[0].ClockLabelFlags = kLabelShown;
    Open(1, "group_free_run", [&](D& d) {
        EXPECT_FALSE(Enabled(d, D::IDC_LABEL_TEXT));
        EXPECT_FALSE(Enabled(d, D::IDC_UPDATE));
        for (const int id : {D::IDC_TIME_ZONE, D::IDC_DAYLIGHT, D::IDC_UPDATE_TIME, D::IDC_HOURS,
                             D::IDC_MINUTES, D::IDC_SECONDS, D::IDC_PC_GMT_TIME})
            EXPECT_TRUE(Enabled(d, id)) << id;
    });
}

TEST_F(SettingClock, Type17InGroupModeCountsThirtyOneCharacters) {
    Module(17);
    // The id list inside mixes the dialog's enumerators with plain numbers. The int() casts give
    // the braced list a single type, without which the range-for can't deduce it.
    Open(1, "group_type17", [&](D& d) {
        EXPECT_EQ(d.GetDlgItemText(D::IDC_TOTAL_CHARACTERS), "Total Characters: 31 / ");
        // Not source-capable: no zone, daylight, logo or source but NTP.
        for (const int id : {int(D::IDC_TIME_ZONE), int(D::IDC_DAYLIGHT), int(D::IDC_SCREEN_LOGO), 1716, 1717,
                             1718, 1719, 1720, int(D::IDC_NTP_PROPERTIES), int(D::IDC_BMP_LABEL_FONT)})
            EXPECT_FALSE(Enabled(d, id)) << id;
    });
}

TEST_F(SettingClock, AnalogClockShowingTheLogoLeavesOnlyTheLogoAndFullScreenSettings) {
    struct Case {
        int source;
        std::set<int> enabled;
        const char* shot;
    };
    // The two expected sets differ by 1936 alone, which is enabled with the NTP source and not
    // with Free run.
    const Case cases[] = {
        {kSourceNTP, {1734, 1636, 1721, 1936, 1349, 1, 2}, "analog_logo_ntp"},
        {kSourceFreeRun, {1734, 1636, 1721, 1349, 1, 2}, "analog_logo_free_run"},
    };
    for (const Case& k : cases) {
        tmodule& m = Module(15, {0x20070111});
        m.B_ClockFont = 1;
        m.B_Clock[0].ClockFlags = kClockShown | kClockLogo | DWORD(k.source) << 2;
        m.B_Clock[0].ClockLabelFlags = kLabelShown;
        // The record holds a border and size 2 in one byte. For an analog clock the size is still
        // taken from it, while the Border box opens unchecked.
        m.B_Clock[0].ClockBorder = ClockBorderByte(true, 2);
        Open(0, k.shot, [&](D& d) {
            EXPECT_EQ(EnabledControls(d), k.enabled) << k.shot;
            EXPECT_TRUE(Checked(d, D::IDC_SCREEN_LOGO));
            EXPECT_TRUE(d.m_bScreenLogo);
            EXPECT_FALSE(Checked(d, D::IDC_BORDER)); // analog: unchecked
            EXPECT_EQ(d.m_AnalogSizeCombo.GetCurSel(), 2);
        });
    }
}

TEST_F(SettingClock, LogoNeedsAnAnalogClockAfterMarch21st2006) {
    struct Case {
        DWORD bios;
        BYTE analog;
        bool logo;
    };
    // The first two cases sit on either side of the version limit. The third has the newer version
    // with a digital clock, which shows that the version alone isn't enough.
    for (const Case k : {Case{0x20060321, 1, false}, Case{0x20060322, 1, true}, Case{0x20060322, 0, false}}) {
        tmodule& m = Module(15, {k.bios});
        m.B_ClockFont = k.analog;
        Open(0, "logo_gate", [&](D& d) {
            EXPECT_EQ(Enabled(d, D::IDC_SCREEN_LOGO), k.logo) << std::hex << k.bios;
            EXPECT_FALSE(Enabled(d, D::IDC_NTP)); // before 0x20070111
            // The size list follows the analog setting only; it is enabled in the first case too,
            // where the version is still too old for the logo.
            EXPECT_EQ(Enabled(d, D::IDC_ANALOG_SIZE), k.analog == 1) << std::hex << k.bios;
        });
    }
}

TEST_F(SettingClock, ZModulesKeepFreeRunAndNtpOnly) {
    tmodule& m = Module(17, {0x20080101, 0x20080101, 0x20070725});
    // The z family is recognised by this byte and not by the type, which stays 17.
    m.MBStyle = 'z';
    m.B_Clock[0].ClockLabelFlags = kLabelShown;
    Open(0, "z_module", [&](D& d) {
        for (const int id : {int(D::IDC_BMP_LABEL), 1717, 1718, 1719, 1720})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_TRUE(Enabled(d, D::IDC_FREE_RUN));
        EXPECT_TRUE(Enabled(d, D::IDC_NTP));
        EXPECT_TRUE(Enabled(d, D::IDC_TIME_ZONE));
        EXPECT_EQ(d.m_LabelSizeCombo.GetCount(), 4); // "5" gone from OSD 0x20070725
    });
    // Either a new enough OSD or a new enough BIOS removes size "5", so both versions have to go
    // just below their limits before the fifth row comes back.
    G_ZOLNet[kLink].m_OSDBIOSver[kId] = 0x20070724;
    G_ZOLNet[kLink].m_BIOSver[kId] = 0x20070807; // type 17 loses "5" from BIOS 0x20070808 too
    Open(0, "z_module_older_osd", [&](D& d) { EXPECT_EQ(d.m_LabelSizeCombo.GetCount(), 5); });
}

TEST_F(SettingClock, StoredBitmapLabelOpensInTheLabelEditor) {
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the dialog reads it.
    std::ofstream(ini_) << "[Label]\nlfFaceName=DejaVu Sans\nlfWeight=700\n";
    tmodule& m = Module(15);
    tclock& c = m.B_Clock[0];
    c.ClockLabelFlags = kLabelShown | kBmpLabel;
    const std::u16string text = u"Uhr \u00e4 \u6642\u8a08";
    // Each character takes two bytes, low byte first: U+6642 is stored as 0x42, 0x66. The bytes
    // after the text are not written here, so the end of the text relies on the cleared table.
    for (std::size_t i = 0; i < text.size(); ++i) {
        c.ClockText[2 * i] = BYTE(text[i] & 0xFF);
        c.ClockText[2 * i + 1] = BYTE(text[i] >> 8);
    }
    Open(0, "module_bmp_label", [&](D& d) {
        EXPECT_FALSE(Visible(d, D::IDC_LABEL_TEXT));
        LabelStaticState s;
        ASSERT_TRUE(GetLabelEditorState(D::kLabelEditor, &s));
        EXPECT_TRUE(s.visible);
        EXPECT_EQ(s.text, "Uhr \u00e4 \u6642\u8a08");
        RECT r;
        d.GetDlgItem(D::IDC_LABEL_TEXT)->GetWindowRect(&r);
        // The editor's rectangle is in the dialog's client coordinates, so the edit's screen
        // rectangle is converted first. Equal sides show that the editor covers exactly the place
        // of the hidden edit.
        d.ScreenToClient(&r);
        EXPECT_EQ(s.rect.left, r.left);
        EXPECT_EQ(s.rect.top, r.top);
        EXPECT_EQ(s.rect.right, r.right);
        EXPECT_EQ(s.rect.bottom, r.bottom);
        EXPECT_TRUE(Checked(d, D::IDC_BMP_LABEL));
        EXPECT_TRUE(Enabled(d, D::IDC_BMP_LABEL_FONT));
        EXPECT_STREQ(d.m_LabelFont.lfFaceName, "DejaVu Sans");
        EXPECT_EQ(d.m_LabelFont.lfWeight, 700);
        // 34 bytes are sixteen two-byte characters and a two-byte terminator. The working copy
        // must match the record over the whole length, not just up to the end of the text.
        EXPECT_EQ(std::memcmp(d.m_wLabel, c.ClockText, 34), 0);
    });
}

TEST_F(SettingClock, AsciiLabelOpensInTheEditAndLabelOffDisablesItsSettings) {
    tmodule& m = Module(15);
    tclock& c = m.B_Clock[0];
    c.ClockLabelFlags = kLabelShown;
    std::memset(c.ClockText, 'A', sizeof c.ClockText); // no terminator: 32 characters
    Open(0, "module_ascii_label", [&](D& d) {
        EXPECT_TRUE(Visible(d, D::IDC_LABEL_TEXT));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_LABEL_TEXT), std::string(32, 'A'));
        LabelStaticState s;
        ASSERT_TRUE(GetLabelEditorState(D::kLabelEditor, &s));
        // The editor exists for an ASCII label as well and is merely hidden, which is why its
        // state can be read at all.
        EXPECT_FALSE(s.visible);
        EXPECT_FALSE(Enabled(d, D::IDC_BMP_LABEL_FONT));
        EXPECT_TRUE(Enabled(d, D::IDC_BMP_LABEL));
    });
    // Only the flags change and the text stays in the record, so the controls disabled below are
    // due to the label being off and not to an empty label.
    c.ClockLabelFlags = 0;
    Open(0, "module_label_off", [&](D& d) {
        EXPECT_FALSE(Checked(d, D::IDC_LABEL));
        for (const int id : {D::IDC_LABEL_FONT_COLOR, D::IDC_LABEL_BG_COLOR, D::IDC_LABEL_TEXT,
                             D::IDC_LABEL_SIZE, D::IDC_BMP_LABEL})
            EXPECT_FALSE(Enabled(d, id)) << id;
    });
}

TEST_F(SettingClock, NewerDigitalClocksOpenWithTheirLookSettings) {
    // The BIOS and OSD versions are the first that have these settings; the second half of the
    // test lowers each by one to check the other side of the limit.
    tmodule& m = Module(15, {0x20090804, 0, 0x20070723});
    tclock& c = m.B_Clock[0];
    c.ClockFlags = kClockShown | kSourceLTC << 2;
    // Transparency sits in the upper four bits above the option flags: 5 there opens as slider
    // position 80, which is 5 * 16.
    c.ClockExtend = BYTE(kExtendFrame | kExtend24Hours | 5 << 4);
    c.ClockBorder = ClockBorderByte(true, 3);
    c.ClockCount = 0x01;
    Open(0, "digital_look", [&](D& d) {
        EXPECT_TRUE(Enabled(d, D::IDC_DISPLAY_FRAME));
        EXPECT_TRUE(Checked(d, D::IDC_DISPLAY_FRAME));
        EXPECT_TRUE(Checked(d, D::IDC_24_HOURS));
        EXPECT_EQ(d.m_Transparency.GetScrollPos(), 80);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_TRANSPARENCY_TEXT), "80");
        EXPECT_TRUE(Enabled(d, D::IDC_CLOCK_BG_COLOR));
        EXPECT_TRUE(Checked(d, D::IDC_BORDER));
        EXPECT_FALSE(Enabled(d, D::IDC_ANALOG_SIZE)); // digital
        EXPECT_EQ(d.m_LabelSizeCombo.GetCount(), 4);
        EXPECT_EQ(d.m_LabelFont.lfHeight, 24);
        // A source other than Free run: no time edits, no count direction.
        for (const int id :
             {D::IDC_HOURS, D::IDC_MINUTES, D::IDC_SECONDS, D::IDC_PC_GMT_TIME, D::IDC_UP, D::IDC_DOWN})
            EXPECT_FALSE(Enabled(d, id)) << id;
        // The stored direction is still shown although both direction buttons are disabled:
        // ClockCount 0x01 means up, and a zero record opens on Down.
        EXPECT_TRUE(Checked(d, D::IDC_UP));
        EXPECT_TRUE(Checked(d, 1719));
        EXPECT_FALSE(Enabled(d, D::IDC_NTP_PROPERTIES));
    });
    c.ClockFlags = kClockShown; // Free run: no display frame
    G_ZOLNet[kLink].m_BIOSver[kId] = 0x20090803;
    G_ZOLNet[kLink].m_OSDBIOSver[kId] = 0x20070722;
    // Index 4 is the fifth size, which only the longer list of the older OSD offers.
    c.ClockLabelSize = 4;
    Open(0, "digital_older", [&](D& d) {
        EXPECT_FALSE(Enabled(d, D::IDC_DISPLAY_FRAME));
        EXPECT_FALSE(Enabled(d, D::IDC_CLOCK_BG_COLOR));
        EXPECT_FALSE(Enabled(d, D::IDC_TRANSPARENCY));
        EXPECT_EQ(d.m_LabelSizeCombo.GetCount(), 5);
        EXPECT_EQ(d.m_LabelSizeCombo.GetCurSel(), 4);
        EXPECT_EQ(d.m_LabelFont.lfHeight, 74);
    });
}

} // namespace

namespace {

// The centre of a control in the dialog's client coordinates.
POINT CentreOf(CDialog& d, int id) {
    // GetWindowRect gives screen coordinates, while PixelOf() looks up points in an image of the
    // dialog, hence the conversion.
    RECT r;
    d.GetDlgItem(id)->GetWindowRect(&r);
    d.ScreenToClient(&r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// Takes a new image of the dialog on each call, so the pixel reflects what is painted at that
// moment.
COLORREF PixelOf(CDialog& d, POINT p) {
    return guikit::PixelAt(guikit::Grab(&d), p.x, p.y);
}

// Within the rounding of a 16-bit screen (X servers of 16-bit depth keep 5 or 6 bits a channel).
::testing::AssertionResult Near(COLORREF got, COLORREF want) {
    // A COLORREF keeps red in the low byte, then green, then blue. Five bits a channel lose the
    // low three, at most 7: 30 may come back as 24, which passes.
    for (int shift : {0, 8, 16}) {
        const int a = int(got >> shift & 0xFF), b = int(want >> shift & 0xFF);
        if (std::abs(a - b) > 7)
            return ::testing::AssertionFailure() << std::hex << "0x" << got << " is not near 0x" << want;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(SettingClock, SwatchesAndTheLabelPreviewShowTheWorkingColours) {
    tmodule& m = Module(15, {0x20090804});
    tclock& c = m.B_Clock[0];
    const BYTE font[3] = {200, 30, 40}, back[3] = {10, 120, 200}, fore[3] = {255, 255, 0},
               band[3] = {0, 0, 160};
    std::memcpy(c.ClockFontColor, font, 3);
    std::memcpy(c.ClockBackColor, back, 3);
    std::memcpy(c.ClockLabelFore, fore, 3);
    std::memcpy(c.ClockLabelBack, band, 3);
    c.ClockLabelFlags = kLabelShown;
    std::strcpy(reinterpret_cast<char*>(c.ClockText), "NOON");
    Open(0, "preview_ascii", [&](D& d) {
        // Lets pending paint work finish first; otherwise the pixels could be read before the
        // colours are drawn.
        guikit::ProcessEvents(50);
        EXPECT_TRUE(Near(PixelOf(d, CentreOf(d, 1163)), RGB(200, 30, 40)));
        EXPECT_TRUE(Near(PixelOf(d, CentreOf(d, 1161)), RGB(10, 120, 200)));
        EXPECT_TRUE(Near(PixelOf(d, CentreOf(d, 1572)), RGB(255, 255, 0)));
        EXPECT_TRUE(Near(PixelOf(d, CentreOf(d, 1573)), RGB(0, 0, 160)));
        // Two pixels in from the corner the preview shows the label's background and not its text.
        EXPECT_TRUE(Near(PixelOf(d, {d.m_PreviewRect.left + 2, d.m_PreviewRect.top + 2}), RGB(0, 0, 160)));
    });
    // The colours stay in the record, so the grey swatches come from the label being off.
    c.ClockLabelFlags = 0;
    Open(0, "preview_label_off", [&](D& d) {
        guikit::ProcessEvents(50);
        EXPECT_TRUE(Near(PixelOf(d, CentreOf(d, 1572)), RGB(0x80, 0x80, 0x80)));
        EXPECT_TRUE(Near(PixelOf(d, CentreOf(d, 1573)), RGB(0x80, 0x80, 0x80)));
    });
}

TEST_F(SettingClock, ABitmapLabelOfSeventeenCharactersIsCutToSixteenWhenPainted) {
    tmodule& m = Module(15);
    tclock& c = m.B_Clock[0];
    c.ClockLabelFlags = kLabelShown | kBmpLabel;
    const BYTE band[3] = {0, 90, 0};
    std::memcpy(c.ClockLabelBack, band, 3);
    // Writes 'a' to 'q'. The last one takes the two bytes where the terminator would be, and is
    // the one missing from the text expected below.
    for (int i = 0; i < 17; ++i) { // the 34 bytes full, no terminator
        c.ClockText[2 * i] = BYTE('a' + i);
        c.ClockText[2 * i + 1] = 0;
    }
    Open(0, "preview_bmp", [&](D& d) {
        guikit::ProcessEvents(50);
        LabelStaticState s;
        ASSERT_TRUE(GetLabelEditorState(D::kLabelEditor, &s));
        EXPECT_EQ(s.text, "abcdefghijklmnop");
        // Bitmap labels are counted in bytes: sixteen characters of two bytes each make 32.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_TOTAL_CHARACTERS), "Total Characters: 32 / 32");
        // Opening normally leaves this flag set, as the typed label test checks; here cutting the
        // text clears it.
        EXPECT_FALSE(d.m_bBmpLabelSent);
        EXPECT_TRUE(Near(PixelOf(d, {d.m_PreviewRect.left + 8, d.m_PreviewRect.bottom - 8}), RGB(0, 90, 0)));
    });
}

} // namespace

namespace {

TEST_F(SettingClock, TypedLabelsAreCountedAndType17CutsThemTo31) {
    struct Case {
        int type;
        std::string typed, kept, count;
    };
    // The second and third cases type the same 32 characters, so the different result comes from
    // the type alone: 31 are kept on type 17 and all 32 on type 15.
    const Case cases[] = {
        {15, "NOON", "NOON", "Total Characters: 32 / 4"},
        {17, std::string(32, 'Q'), std::string(31, 'Q'), "Total Characters: 31 / 31"},
        {15, std::string(32, 'Q'), std::string(32, 'Q'), "Total Characters: 32 / 32"},
    };
    for (const Case& k : cases) {
        tmodule& m = Module(k.type);
        m.B_Clock[0].ClockLabelFlags = kLabelShown;
        Open(0, "typed_label", [&](D& d) {
            EXPECT_TRUE(d.m_bBmpLabelSent); // nothing changed by the opening
            EXPECT_FALSE(d.m_bChanged);
            guikit::TypeText(&d, D::IDC_LABEL_TEXT, k.typed);
            EXPECT_EQ(d.GetDlgItemText(D::IDC_LABEL_TEXT), k.kept);
            EXPECT_EQ(d.m_strLabel, k.kept);
            EXPECT_EQ(d.GetDlgItemText(D::IDC_TOTAL_CHARACTERS), k.count);
            // For an ASCII label the same buffer holds one byte per character with a zero at the
            // end, so it can be read as a C string.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.m_wLabel)), k.kept);
            EXPECT_TRUE(d.m_bChanged);
            EXPECT_FALSE(d.m_bBmpLabelSent);
        });
    }
}

TEST_F(SettingClock, TimeFieldsOutsideTheirRangeAreSetToItsEnds) {
    Module(15);
    Open(0, "time_fields", [&](D& d) {
        const struct {
            int id;
            const char *typed, *shown;
        } cases[] = {{D::IDC_HOURS, "-3", "0"},    {D::IDC_HOURS, "24", "23"},  {D::IDC_HOURS, "23", "23"},
                     {D::IDC_MINUTES, "60", "59"}, {D::IDC_MINUTES, "7", "7"},  {D::IDC_SECONDS, "99", "59"},
                     {D::IDC_SECONDS, "-1", "0"},  {D::IDC_SECONDS, "59", "59"}};
        // All cases run in one open dialog, and the text is read straight after typing, so the
        // correction has to happen on the input itself and not on leaving the field or pressing
        // OK.
        for (const auto& k : cases) {
            guikit::TypeText(&d, k.id, k.typed);
            EXPECT_EQ(d.GetDlgItemText(k.id), k.shown) << k.id << " " << k.typed;
        }
    });
}

TEST_F(SettingClock, SizeChoicesSetThePreviewFontAndTheAnalogSizeBits) {
    struct Case {
        const char* name;
        int type;
        BYTE model;
        Firmware fw;
        int height; // preview font height of size "4"
    };
    // The first two cases differ only in the OSD version, one step apart at the limit: the same
    // size "4" is 72 high on the newer and 56 on the older.
    const Case cases[] = {
        {"family15_newer_osd", 15, 0, {0x20080101, 0, 0x20070723}, 72},
        {"family15_older_osd", 15, 0, {0x20080101, 0, 0x20070722}, 56},
        {"z_module", 17, 'z', {0x20070601, 0x20070601, 0}, 72},
    };
    for (const Case& k : cases) {
        tmodule& m = Module(k.type, k.fw);
        // Set on every round, as Module() would keep the value of the case before.
        m.MBStyle = k.model;
        m.B_ClockFont = 1;
        m.B_Clock[0].ClockLabelFlags = kLabelShown;
        m.B_Clock[0].ClockBorder = ClockBorderByte(true, 0);
        Open(0, "sizes", [&](D& d) {
            // Set by hand so that finding it cleared below can only be the effect of picking a
            // size.
            d.m_bBmpLabelSent = TRUE;
            // Rows count from zero, so row 3 is size "4".
            guikit::PickRow(&d, D::IDC_LABEL_SIZE, 3);
            EXPECT_EQ(d.m_LabelSize, 3) << k.name;
            EXPECT_EQ(d.m_LabelFont.lfHeight, k.height) << k.name;
            LOGFONT lf{};
            // Reads the height back from the font object itself, which proves that the font was
            // made again and not only its description changed.
            d.m_PreviewFont.GetLogFont(&lf);
            EXPECT_EQ(lf.lfHeight, k.height) << k.name;
            EXPECT_FALSE(d.m_bBmpLabelSent);
            if (k.type == 15) {
                guikit::PickRow(&d, D::IDC_ANALOG_SIZE, 4);
                // Starting from size 0 with a border, picking row 4 must change the size bits and
                // leave the border flag set.
                EXPECT_EQ(d.m_ClockBorder, ClockBorderByte(true, 4)) << k.name;
            }
        });
    }
}

} // namespace

} // namespace setting_clock_tests
