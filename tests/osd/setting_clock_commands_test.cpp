// The Setting Clock dialog's check boxes and radios, colour buttons, "BMP Label Font Type",
// "NTP  Properties" and Cancel, against an emulated module.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include <QLineEdit>
#include <QScrollBar>

#include "clock_dialog_fixture.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/labels/label_tables.h"
#include "osd/label_font.h"
#include "osd/ntp_properties.h"
#include "platform/profile_ini.h"

namespace clock_dialog::setting_clock_commands_tests {
namespace {

// The bytes `iconv` makes of `in`.
std::vector<uint8_t> Iconv(const std::string& from, const std::string& to, const std::vector<uint8_t>& in) {
    // The process id keeps test processes running at the same time from sharing an input file.
    // Calls inside one process reuse the name, which works because each call removes the file
    // before it returns.
    const fs::path src = fs::temp_directory_path() / ("iconv_in_" + std::to_string(::getpid()));
    // The stream is a temporary, so it is flushed and closed at the end of this statement. A named
    // stream still open at popen could leave iconv reading an incomplete file.
    std::ofstream(src, std::ios::binary)
        .write(reinterpret_cast<const char*>(in.data()), std::streamsize(in.size()));
    const std::string cmd = "iconv -f " + from + " -t " + to + " " + src.string();
    std::vector<uint8_t> out;
    // If the pipe cannot be opened the result stays empty, and the callers' comparison with the
    // expected bytes then fails.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        // ch is an int so that a 0xFF byte in the output is not taken for EOF.
        for (int ch; (ch = std::fgetc(p)) != EOF;)
            out.push_back(uint8_t(ch));
        pclose(p);
    }
    fs::remove(src);
    return out;
}

// Bit 0 of m_CountType means counting up. Leaving free run must set that bit and lock the counting
// controls, and coming back must unlock them.
TEST_F(ClockDialog, AnySourceButFreeRunForcesCountingUp) {
    tmodule& m = Module(15, {0x20080101});
    // 0x20 has bit 0 clear, so the dialog opens with Down checked.
    m.B_Clock[0].ClockCount = 0x20; // counting down
    Run([&](D& d) {
        EXPECT_TRUE(Checked(d, D::IDC_DOWN));
        for (const int radio : {1717, 1718, 1719, 1720, 1721}) {
            // Each pass goes back to free run and Down first. Otherwise the first radio would
            // leave Up checked and the later ones would pass without forcing anything.
            guikit::Click(&d, D::IDC_FREE_RUN);
            guikit::Click(&d, D::IDC_DOWN);
            ASSERT_FALSE(d.m_CountType & 1);
            guikit::Click(&d, radio);
            EXPECT_TRUE(Checked(d, D::IDC_UP)) << radio;
            EXPECT_FALSE(Checked(d, D::IDC_DOWN)) << radio;
            EXPECT_TRUE(d.m_CountType & 1) << radio;
            EXPECT_FALSE(Enabled(d, D::IDC_UP)) << radio;
            EXPECT_FALSE(Enabled(d, D::IDC_HOURS)) << radio;
            EXPECT_FALSE(Enabled(d, D::IDC_PC_GMT_TIME)) << radio;
            // NTP Properties is open to the NTP source alone, so the expected state is computed
            // from the radio instead of being fixed for the whole loop.
            EXPECT_EQ(Enabled(d, D::IDC_NTP_PROPERTIES), radio == D::IDC_NTP) << radio;
            EXPECT_TRUE(d.m_bChanged);
        }
        // The loop ends on a source that locks the counting controls, so this click has to enable
        // them again.
        guikit::Click(&d, D::IDC_FREE_RUN);
        EXPECT_EQ(d.m_nSource, kSourceFreeRun);
        EXPECT_TRUE(Enabled(d, D::IDC_HOURS));
        EXPECT_TRUE(Enabled(d, D::IDC_DOWN));
        EXPECT_FALSE(Enabled(d, D::IDC_NTP_PROPERTIES));
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "setting_clock_free_run_after_ntp").empty());
        guikit::Click(&d, IDCANCEL);
    });
}

// The record starts with the label shown and the clock kept in full screen, so the first click on
// Label turns it off, and the one on Hide Clock has a set flag to clear.
TEST_F(ClockDialog, LabelAndBorderAndHideClockFollowTheirBoxes) {
    tmodule& m = Module(15, {0x20080101});
    m.B_Clock[0].ClockLabelFlags = kLabelShown;
    m.B_Clock[0].ClockFlags = kClockShown | kClockStaysInFullScreen;
    Run([&](D& d) {
        guikit::Click(&d, D::IDC_LABEL);
        EXPECT_EQ(d.m_LabelType & kLabelShown, 0);
        for (const int id : {D::IDC_LABEL_FONT_COLOR, D::IDC_LABEL_BG_COLOR, D::IDC_LABEL_TEXT,
                             D::IDC_LABEL_SIZE, D::IDC_BMP_LABEL, D::IDC_BMP_LABEL_FONT})
            EXPECT_FALSE(Enabled(d, id)) << id;
        // The text edit is hidden as well as disabled, unlike what is checked for the other label
        // controls, so both states are tested in each direction.
        EXPECT_FALSE(Visible(d, D::IDC_LABEL_TEXT));
        guikit::ProcessEvents(30);
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "setting_clock_label_off").empty());
        guikit::Click(&d, D::IDC_LABEL);
        EXPECT_EQ(d.m_LabelType & kLabelShown, kLabelShown);
        for (const int id : {D::IDC_LABEL_FONT_COLOR, D::IDC_LABEL_BG_COLOR, D::IDC_LABEL_TEXT,
                             D::IDC_LABEL_SIZE, D::IDC_BMP_LABEL, D::IDC_BMP_LABEL_FONT})
            EXPECT_TRUE(Enabled(d, id)) << id;
        EXPECT_TRUE(Visible(d, D::IDC_LABEL_TEXT));
        guikit::Click(&d, D::IDC_BORDER);
        EXPECT_TRUE(HasBorder(d.m_ClockBorder));
        // Checked just before Hide Clock is clicked, to show that the flag was still set and that
        // the click is what clears it.
        EXPECT_TRUE(d.m_bStayInFullScreen);
        guikit::Click(&d, D::IDC_HIDE_CLOCK);
        EXPECT_FALSE(d.m_bStayInFullScreen);
        guikit::Click(&d, IDCANCEL);
    });
}

// "BMP Label" off and on again on a family-15 module: the text through the code page (CP1252) both
// ways, as iconv converts it.
TEST_F(ClockDialog, BmpLabelOffAndOnPassesTheTextThroughTheCodePage) {
    tmodule& m = Module(15, {0x20080101});
    tclock& c = m.B_Clock[0];
    c.ClockLabelFlags = kLabelShown | kBmpLabel;
    const char16_t text[] = u"Caf\u00e9 \u20ac";
    // The field is cleared first so that nothing from an earlier label follows the copied text.
    // The copy includes the terminator, since sizeof text counts it.
    std::memset(c.ClockText, 0, sizeof c.ClockText);
    std::memcpy(c.ClockText, text, sizeof text);
    // Six UTF-16 units of two bytes each make 12 bytes, and the terminator is left out so that
    // iconv does not add a zero byte to the expected result.
    const std::vector<uint8_t> utf16(c.ClockText, c.ClockText + 12);
    const std::vector<uint8_t> ansi = Iconv("UTF-16LE", "CP1252", utf16);
    // Checks the iconv result itself before it serves as the reference: in CP1252 é is the byte E9
    // and the euro sign is 80. If iconv is not available the test stops here instead of comparing
    // against an empty result.
    ASSERT_EQ(ansi, (std::vector<uint8_t>{'C', 'a', 'f', 0xE9, ' ', 0x80}));
    Run([&](D& d) {
        guikit::Click(&d, D::IDC_BMP_LABEL); // off
        // Turning the box off moves the text from the UTF-16 buffer m_wLabel to the byte string
        // m_strLabel. Compared as unsigned bytes, because E9 and 80 may be negative as char.
        EXPECT_EQ(std::vector<uint8_t>(d.m_strLabel.begin(), d.m_strLabel.end()), ansi);
        // The whole value is compared, so the click must clear the bitmap bit and leave the label
        // itself shown.
        EXPECT_EQ(d.m_LabelType, kLabelShown);
        EXPECT_FALSE(Enabled(d, D::IDC_BMP_LABEL_FONT));
        EXPECT_STREQ(d.m_LabelFont.lfFaceName, "Arial");
        EXPECT_EQ(d.m_LabelFont.lfWeight, 200);
        EXPECT_TRUE(Visible(d, D::IDC_LABEL_TEXT));
        guikit::Click(&d, D::IDC_BMP_LABEL); // on again
        // The way back starts from the six code-page bytes and must give the same 12 bytes of
        // UTF-16. Naming the byte order in UTF-16LE keeps iconv from putting a byte order mark in
        // front.
        EXPECT_EQ(std::vector<uint8_t>(d.m_wLabel, d.m_wLabel + 12), Iconv("CP1252", "UTF-16LE", ansi));
        EXPECT_EQ(LabelEditorName(D::kLabelEditor), u"Caf\u00e9 \u20ac");
        EXPECT_EQ(d.m_LabelType, kLabelShown | kBmpLabel);
        EXPECT_TRUE(Enabled(d, D::IDC_BMP_LABEL_FONT));
        // The plain edit and the bitmap label's own editor take turns: the edit is visible while
        // the box is off and hidden once it is on.
        EXPECT_FALSE(Visible(d, D::IDC_LABEL_TEXT));
        // The text was converted anew, so the bitmap label must count as not yet sent.
        EXPECT_FALSE(d.m_bBmpLabelSent);
        guikit::Click(&d, IDCANCEL);
    });
}

// The code-page label shown in the label edit after "BMP Label" is turned off: its characters in the
// edit, its bytes kept through every exchange (the OK refused for a non-ASCII label among them), and
// the record's label unchanged after "BMP Label" on again and OK.
TEST_F(ClockDialog, ACodePageLabelSurvivesTheLabelEditAndOK) {
    // The label holds characters whose CP1252 bytes lie between 80 and 9F, where Latin-1 has
    // control codes. A conversion that merely widened or cut each byte would lose the euro sign, Š
    // and ™.
    tmodule& m = Module(15, {0x20080101});
    tclock& c = m.B_Clock[0];
    c.ClockLabelFlags = kLabelShown | kBmpLabel;
    const char16_t text[] = u"Caf\u00e9 \u20ac \u0160\u2122";
    std::memset(c.ClockText, 0, sizeof c.ClockText);
    std::memcpy(c.ClockText, text, sizeof text);
    // The whole field is kept, zero tail included, so that the later comparisons also notice stray
    // bytes written after the text.
    const std::vector<uint8_t> stored(c.ClockText, c.ClockText + sizeof c.ClockText);
    // Nine characters of two bytes each make the 18 bytes converted here.
    const std::vector<uint8_t> ansi =
        Iconv("UTF-16LE", "CP1252", std::vector<uint8_t>(stored.begin(), stored.begin() + 18));
    ASSERT_EQ(ansi, (std::vector<uint8_t>{'C', 'a', 'f', 0xE9, ' ', 0x80, ' ', 0x8A, 0x99}));
    const INT_PTR result = Run([&](D& d) {
        guikit::Click(&d, D::IDC_BMP_LABEL); // off
        auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(D::IDC_LABEL_TEXT)->GetWidget());
        ASSERT_NE(edit, nullptr);
        // The edit must show the characters themselves, not the raw bytes of m_strLabel read in
        // another encoding.
        EXPECT_EQ(edit->text(), QString::fromUtf16(text));
        guikit::ProcessEvents(30);
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "setting_clock_label_code_page").empty());
        // Forces an exchange from the controls to the members. The characters in the edit must
        // turn back into the very bytes they came from.
        d.UpdateData(TRUE);
        EXPECT_EQ(std::vector<uint8_t>(d.m_strLabel.begin(), d.m_strLabel.end()), ansi);
        // The refused OK must leave the dialog open, since the clicks below go on using it, and
        // must leave both the dialog's bytes and the module's record as they were.
        guikit::Click(&d, IDOK); // refused: the label is not ASCII
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, "Font Error!! Please Input ASCII Character!! ");
        EXPECT_EQ(std::vector<uint8_t>(d.m_strLabel.begin(), d.m_strLabel.end()), ansi);
        EXPECT_EQ(std::vector<uint8_t>(c.ClockText, c.ClockText + sizeof c.ClockText), stored);
        // With the bitmap label on again the text is back in UTF-16 and the next OK goes through,
        // although the characters are still not ASCII.
        guikit::Click(&d, D::IDC_BMP_LABEL); // on again
        EXPECT_EQ(LabelEditorName(D::kLabelEditor), text);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    // Equality over the whole field shows that going to the code page and back changed nothing,
    // neither the text nor the zeros after it.
    EXPECT_EQ(std::vector<uint8_t>(c.ClockText, c.ClockText + sizeof c.ClockText), stored);
    EXPECT_EQ(c.ClockLabelFlags, kLabelShown | kBmpLabel);
}

// Typed characters reach the label as their code-page bytes, one count each; one the code page
// lacks reads '?'.
TEST_F(ClockDialog, TypedLabelCharactersBecomeCodePageBytes) {
    tmodule& m = Module(15, {0x20080101});
    m.B_Clock[0].ClockLabelFlags = kLabelShown;
    Run([&](D& d) {
        // The input is UTF-8. The literal is split before the "e" because a hex escape takes in
        // every hex digit that follows, so \x9Fe would be read as one escape.
        guikit::TypeText(&d, D::IDC_LABEL_TEXT,
                         "Gr\xC3\xBC\xC3\x9F"
                         "e \xE2\x82\xAC \xC4\x80"); // Grüße € Ā
        // ü becomes FC, ß becomes DF and the euro sign 80, while Ā has no CP1252 byte and becomes
        // '?'. The literal is split for the same reason as the input.
        EXPECT_EQ(d.m_strLabel, "Gr\xFC\xDF"
                                "e \x80 ?");
        // Nine characters give nine code-page bytes. The UTF-8 input has 14 bytes, so the counter
        // must not be counting those.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_TOTAL_CHARACTERS), "Total Characters: 32 / 9");
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(ClockDialog, ColourButtonsStoreTheChosenColour) {
    tmodule& m = Module(15, {0x20090804});
    m.B_Clock[0].ClockLabelFlags = kLabelShown;
    Run([&](D& d) {
        // Each row ties a button to the three bytes it sets in the dialog. The label column marks
        // the colours that belong to the label, where a change makes the bitmap label already sent
        // out of date.
        const struct {
            int button;
            BYTE* rgb;
            bool label;
        } cases[] = {{D::IDC_CLOCK_FONT_COLOR, d.m_ClockFontColor, false},
                     {D::IDC_CLOCK_BG_COLOR, d.m_ClockBGColor, false},
                     {D::IDC_LABEL_FONT_COLOR, d.m_LabelFontColor, true},
                     {D::IDC_LABEL_BG_COLOR, d.m_LabelBGColor, true}};
        for (const auto& k : cases) {
            // Set again before each button so that a cleared flag can only come from this click.
            // The clock's own colours must leave it set.
            d.m_bBmpLabelSent = TRUE;
            UserDialogAnswer chosen;
            chosen.colour = RGB(12, 34, 56);
            // Answers are queued before the click, because the colour dialog is answered from the
            // queue while the click is being handled.
            answers.Push(chosen);
            guikit::Click(&d, k.button);
            // The bytes are stored in the order red, green, blue. Three different values would
            // show a swapped order.
            EXPECT_EQ(k.rgb[0], 12) << k.button;
            EXPECT_EQ(k.rgb[1], 34);
            EXPECT_EQ(k.rgb[2], 56);
            EXPECT_EQ(d.m_bBmpLabelSent, !k.label) << k.button;
            UserDialogAnswer cancelled;
            cancelled.result = IDCANCEL;
            // The cancelled answer carries a colour of its own, so a dialog that ignored the
            // result and copied the colour would be noticed.
            cancelled.colour = RGB(99, 99, 99);
            answers.Push(cancelled);
            guikit::Click(&d, k.button);
            EXPECT_EQ(k.rgb[0], 12) << "a cancelled colour dialog keeps the colour";
        }
        // Four buttons, each clicked once for a chosen colour and once for a cancelled one, make
        // eight requests.
        ASSERT_EQ(answers.Asked().size(), 8u);
        EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::Colour);
        guikit::ProcessEvents(30);
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "setting_clock_colours").empty());
        guikit::Click(&d, IDCANCEL);
    });
}

// "NTP  Properties" runs on the dialog; the values it leaves are what OK stores.
TEST_F(ClockDialog, NtpPropertiesEditsTheDialogsNtpSettings) {
    tmodule& m = Module(15, {0x20080101});
    G_V.G_nID = kId;
    m.B_Clock[0].ClockFlags = kClockShown | WithClockSource(0, kSourceNTP);
    bool opened = false;
    ClockWindow();
    ASSERT_EQ(Run([&](D& d) {
                  EXPECT_TRUE(Enabled(d, D::IDC_NTP_PROPERTIES));
                  // The observer has to be in place before the button is clicked, since it fills
                  // in and closes the nested dialog while that click is still being handled. It
                  // removes itself first so that it handles one dialog only.
                  CDialog::SetModalObserver([&](CDialog& n) {
                      CDialog::SetModalObserver(nullptr);
                      opened = n.GetTemplateId() == D_NTPProperties::IDD;
                      EXPECT_EQ(n.GetParent(), &d);
                      n.GetDlgItem(D_NTPProperties::IDC_GATEWAY)->SetWindowText("192.168.1.1");
                      n.GetDlgItem(D_NTPProperties::IDC_SERVER)->SetWindowText("10.0.0.7");
                      // One day, one hour and five minutes are 1440 + 60 + 5 = 1505 minutes, the
                      // interval expected in the module afterwards.
                      guikit::PickRow(&n, D_NTPProperties::IDC_DAY, 1);
                      guikit::PickRow(&n, D_NTPProperties::IDC_HOUR, 1);
                      guikit::PickRow(&n, D_NTPProperties::IDC_MINUTE, 5);
                      guikit::Click(&n, IDOK);
                  });
                  guikit::Click(&d, D::IDC_NTP_PROPERTIES);
                  guikit::Click(&d, IDOK);
              }),
              IDOK);
    // If the nested dialog never opened, the observer would still be installed and would refer to
    // local variables that are gone once the test ends.
    CDialog::SetModalObserver(nullptr);
    EXPECT_TRUE(opened);
    EXPECT_EQ(std::vector<BYTE>(m.B_NTP.gateway, m.B_NTP.gateway + 4), (std::vector<BYTE>{192, 168, 1, 1}));
    EXPECT_EQ(std::vector<BYTE>(m.B_NTP.server, m.B_NTP.server + 4), (std::vector<BYTE>{10, 0, 0, 7}));
    EXPECT_EQ(m.B_NTP.interval, 1505);
    EXPECT_EQ(ClockSource(m.B_Clock[0].ClockFlags), kSourceNTP);
}

// The nine [Label] keys as Python's configparser reads them.
std::string ConfigParserLabel(const std::string& ini) {
    // A separate parser reads the file, so a mistake shared by the program's own INI writer and
    // reader cannot hide. Setting optionxform to str keeps the case of the keys, which
    // configparser would otherwise turn to lower case. The keys come out in file order, so the
    // expected strings check the order too.
    const std::string cmd = "python3 -c \"import configparser,sys; c=configparser.ConfigParser(); "
                            "c.optionxform=str; c.read(sys.argv[1]); "
                            "print(' '.join(k+'='+v for k,v in c['Label'].items()))\" " +
                            ini;
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        // The script prints one line, and reading stops at its end. If it fails, for instance
        // because there is no [Label] section, the result is an empty string.
        for (int ch; (ch = std::fgetc(p)) != EOF && ch != '\n';)
            out.push_back(char(ch));
        pclose(p);
    }
    return out;
}

// Builds a font whose last five set fields hold 1 to 5, all different, so that two INI keys
// written with each other's value would show. Fields not set here stay zero.
LOGFONT Font(const char* face, LONG height, LONG weight, BYTE italic) {
    LOGFONT lf{};
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfCharSet = 1;
    lf.lfOutPrecision = 2;
    lf.lfClipPrecision = 3;
    lf.lfQuality = 4;
    lf.lfPitchAndFamily = 5;
    return lf;
}

// "BMP Label Font Type" and Cancel: the INI keys, the clock windows' font, the rates, the bitmap label,
// the windows re-placed and sent, Module.sys for an NTP source. The image windows' part is the next test.
TEST_F(ClockDialog, FontTypeWritesTheIniAndCancelPutsEverythingBack) {
    const LOGFONT opening = Font("Verdana", -18, 400, 0);
    // Written before the dialog opens, because this is the font that Cancel has to bring back.
    WriteLabelFont(G_InitialDataIni, opening);
    tmodule& m = Module(15, {0x20080101});
    tclock& c = m.B_Clock[0];
    c.ClockLabelFlags = kLabelShown | kBmpLabel;
    c.ClockFlags = kClockShown | WithClockSource(0, kSourceNTP);
    const char16_t text[] = u"Uhr";
    std::memset(c.ClockText, 0, sizeof c.ClockText);
    std::memcpy(c.ClockText, text, sizeof text);
    Module(19, {0x20080101}, kId + 1); // its clock window takes no program font
    W_ClockWnd& own = ClockWindow();
    W_ClockWnd& other = ClockWindow(kId + 1);
    const LOGFONT otherBefore = other.m_LabelFont;
    // Copied now, because the test changes the rates in the record while the dialog is open.
    const double rates[4] = {c.ClockRate[0], c.ClockRate[1], c.ClockRate[2], c.ClockRate[3]};
    std::string iniAfterOk, chosenFace;
    std::vector<ClockFrame> frames;
    Run([&](D& d) {
        UserDialogAnswer font;
        font.font = Font("DejaVu Serif", -30, 700, 1);
        answers.Push(font);
        guikit::Click(&d, D::IDC_BMP_LABEL_FONT);
        // Read while the dialog is still open: choosing a font writes the INI at once, without
        // waiting for OK. That is why Cancel has something to undo.
        iniAfterOk = ConfigParserLabel(G_InitialDataIni);
        chosenFace = own.m_LabelFont.lfFaceName;
        EXPECT_TRUE(d.m_bFontChanged);
        EXPECT_STREQ(d.m_LabelFont.lfFaceName, "DejaVu Serif");
        EXPECT_EQ(d.m_LabelFont.lfWeight, 700);
        EXPECT_NE(d.m_LabelFont.lfHeight, -30); // the preview keeps its height
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::Font);
        guikit::Click(&d, D::IDC_UPDATE);
        c.ClockRate[0] = c.ClockRate[1] = 0.5; // the box moved while the dialog is open
        // Cleared after Update and directly before Cancel, so that the frames, burns and bitmap
        // labels counted below come from Cancel alone.
        link.emu->ClearRecords();
        link.store->ClearBmpLabels();
        guikit::Click(&d, IDCANCEL);
        frames = Frames();
    });
    // The INI takes the chosen height of -30 even though the preview font in the dialog does not.
    EXPECT_EQ(iniAfterOk, "lfFaceName=DejaVu Serif lfHeight=-30 lfWeight=700 lfCharSet=1 lfItalic=1 "
                          "lfOutPrecision=2 lfClipPrecision=3 lfQuality=4 lfPitchAndFamily=5");
    EXPECT_EQ(chosenFace, "DejaVu Serif");
    EXPECT_STREQ(other.m_LabelFont.lfFaceName, otherBefore.lfFaceName);
    // Cancel: the opening font in the INI and on the clock window again.
    EXPECT_EQ(ConfigParserLabel(G_InitialDataIni),
              "lfFaceName=Verdana lfHeight=-18 lfWeight=400 lfCharSet=1 lfItalic=0 "
              "lfOutPrecision=2 lfClipPrecision=3 lfQuality=4 lfPitchAndFamily=5");
    EXPECT_STREQ(own.m_LabelFont.lfFaceName, "Verdana");
    // The rates put back, then re-placed by the window (which aligns the width to the hardware).
    EXPECT_DOUBLE_EQ(c.ClockRate[0], rates[0]);
    EXPECT_DOUBLE_EQ(c.ClockRate[1], rates[1]);
    EXPECT_DOUBLE_EQ(c.ClockRate[3], rates[3]);
    EXPECT_EQ(ModuleSysBurns(), 1); // the NTP settings the module holds put back
    EXPECT_EQ(link.store->BmpLabels().size(), 1u);
    // An assertion, because the lines below index the second frame.
    ASSERT_EQ(frames.size(), 2u); // re-placed with send 1: without, then with the label
    EXPECT_EQ(frames[1].textFlags, kLabelShown | kBmpLabel);
    EXPECT_EQ(frames[1].timeSet, 0);
}

// Every image window but those of a type-19 module takes the chosen face on "BMP Label Font Type" and
// the opening one again on Cancel; the height stays the window's own.
TEST_F(ClockDialog, FontTypeSetsTheImageWindowsLabelFont) {
    WriteLabelFont(G_InitialDataIni, Font("Verdana", -18, 400, 0));
    tmodule& m = Module(15, {0x20080101});
    m.B_Clock[0].ClockLabelFlags = kLabelShown | kBmpLabel;
    for (timage& im : m.B_Image[0]) {
        im.I_Flags = 2; // a label kind that takes the program font
        // Label size 1 selects the entry of G_PCFontHeightA that the test later expects as the
        // height, in place of the -24 of the chosen font and the -18 of the opening one.
        im.I_LabelSize = 1;
    }
    Module(19, {0x20080101}, kId + 1);
    ClockWindow();
    // Differs from both the opening and the chosen font in face, height and weight, so any of
    // these being written to a window shows up.
    const LOGFONT own = Font("Liberation Serif", 77, 300, 0);
    std::vector<std::unique_ptr<W_ImageWnd>> images;
    // The module is the outer loop, so entries 0 and 1 belong to the type-15 module and entries 2
    // and 3 to the type-19 one. The checks below rely on this order.
    for (const int id : {kId, kId + 1})
        for (const int k : {0, 1}) {
            images.push_back(std::make_unique<W_ImageWnd>(parent_.get(), kLink, id, 0, k));
            images.back()->m_LabelLogFont = own;
        }
    // Holds copies, since Cancel overwrites the windows' fonts after the state following the font
    // choice has been recorded.
    struct Seen {
        std::string face;
        LONG height, weight;
        BYTE italic;
    };
    const auto seen = [&](const W_ImageWnd& w) {
        const LOGFONT& lf = w.m_LabelLogFont;
        return Seen{lf.lfFaceName, lf.lfHeight, lf.lfWeight, lf.lfItalic};
    };
    std::vector<Seen> afterOk;
    Run([&](D& d) {
        UserDialogAnswer font;
        font.font = Font("DejaVu Sans", -24, 700, 1);
        answers.Push(font);
        guikit::Click(&d, D::IDC_BMP_LABEL_FONT);
        for (const auto& w : images)
            afterOk.push_back(seen(*w));
        guikit::Click(&d, IDCANCEL);
    });
    const LONG height = G_PCFontHeightA[1];
    for (const int k : {0, 1}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(afterOk[k].face, "DejaVu Sans");
        EXPECT_EQ(afterOk[k].height, height);
        EXPECT_EQ(afterOk[k].weight, 700);
        EXPECT_EQ(afterOk[k].italic, 1);
        const Seen back = seen(*images[k]);
        EXPECT_EQ(back.face, "Verdana");
        EXPECT_EQ(back.height, height);
        EXPECT_EQ(back.weight, 400);
        EXPECT_EQ(back.italic, 0);
        // Type 19: neither step touches the window's font.
        for (const Seen& s : {afterOk[2 + k], seen(*images[2 + k])}) {
            EXPECT_EQ(s.face, own.lfFaceName);
            EXPECT_EQ(s.height, own.lfHeight);
            EXPECT_EQ(s.weight, own.lfWeight);
        }
    }
    // The windows are destroyed first and their global entries cleared after that. Left alone, the
    // entries would point at destroyed windows when a later test runs.
    images.clear();
    for (const int id : {kId, kId + 1}) // the windows do not unregister themselves
        for (auto& w : G_pImageWnd[kLink][id][0])
            w = nullptr;
}

TEST_F(ClockDialog, OnScreenLogoDisablesTheClockAndLabelSettings) {
    tmodule& m = Module(15, {0x20060401});
    // The analog face matters at the end of the test: some controls stay disabled with it even
    // after the logo is turned off.
    m.B_ClockFont = 1; // analog
    m.B_Clock[0].ClockLabelFlags = kLabelShown;
    const int offWithLogo[] = {D::IDC_TIME_ZONE,
                               D::IDC_DAYLIGHT,
                               1716,
                               1717,
                               1718,
                               1719,
                               1720,
                               D::IDC_UP,
                               D::IDC_LABEL,
                               D::IDC_BMP_LABEL,
                               D::IDC_ANALOG_SIZE,
                               D::IDC_UPDATE_TIME,
                               D::IDC_HOURS,
                               D::IDC_PC_GMT_TIME,
                               D::IDC_LABEL_FONT_COLOR,
                               D::IDC_LABEL_SIZE};
    Run([&](D& d) {
        guikit::Click(&d, D::IDC_SCREEN_LOGO);
        EXPECT_TRUE(d.m_bScreenLogo);
        for (const int id : offWithLogo)
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_FALSE(Visible(d, D::IDC_LABEL_TEXT));
        // Update stays available with the logo on, so the click must not simply disable the whole
        // dialog.
        EXPECT_TRUE(Enabled(d, D::IDC_UPDATE));
        guikit::ProcessEvents(30);
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "setting_clock_logo_on").empty());
        guikit::Click(&d, D::IDC_SCREEN_LOGO);
        EXPECT_FALSE(d.m_bScreenLogo);
        // The list type is spelled out so that the plain number 1716 can stand beside the named
        // ids whatever their type is.
        for (const int id :
             std::initializer_list<int>{D::IDC_TIME_ZONE, 1716, D::IDC_LABEL, D::IDC_ANALOG_SIZE,
                                        D::IDC_HOURS, D::IDC_LABEL_FONT_COLOR, D::IDC_LABEL_SIZE})
            EXPECT_TRUE(Enabled(d, id)) << id;
        // Turning the logo off must not enable everything: for this analog clock the border stays
        // off and disabled, and so does the clock font colour.
        EXPECT_FALSE(Enabled(d, D::IDC_BORDER));
        EXPECT_FALSE(Checked(d, D::IDC_BORDER));
        EXPECT_FALSE(Enabled(d, D::IDC_CLOCK_FONT_COLOR));
        EXPECT_TRUE(Visible(d, D::IDC_LABEL_TEXT));
        guikit::Click(&d, IDCANCEL);
    });
}

// The transparency scroll bar: steps of 16, each new step stored and, in module mode, sent at once.
TEST_F(ClockDialog, TransparencyMovesBySixteenAndSendsEachNewStep) {
    tmodule& m = Module(15, {0x20090804});
    // The step sits in the upper four bits, so the record opens at step 2, position 32. Bits 0 and
    // 3 are set as well, to show that a new step drops both.
    m.B_Clock[0].ClockExtend = BYTE(kExtend24Hours | 0x08 | 0x01 | 2 << 4); // bit 3 goes with a new step
    // Reduces the recorded frames to their extend bytes, so that one comparison checks both how
    // many were sent and what each carried.
    const auto extends = [] {
        std::vector<int> out;
        for (const ClockFrame& f : Frames())
            out.push_back(f.extend);
        return out;
    };
    Run([&](D& d) {
        auto* bar = static_cast<QScrollBar*>(d.GetDlgItem(D::IDC_TRANSPARENCY)->GetWidget());
        link.emu->ClearRecords();
        // Imitates a mouse drag by pressing the slider, moving it and letting go. 50 / 16 gives
        // step 3, and 3 * 16 puts the bar at 48.
        bar->setSliderDown(true);
        bar->setSliderPosition(50); // dragged to 50: step 3, shown 48
        bar->setSliderDown(false);
        EXPECT_EQ(d.m_Transparency.GetScrollPos(), 48);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_TRANSPARENCY_TEXT), "48");
        // Sent with the 24-hour bit of the radio and the frame bit of its box (unchecked).
        EXPECT_EQ(d.m_ExtendParameter, BYTE(kExtend24Hours | 3 << 4));
        // The whole drag sends one frame, although it consists of a press, a move and a release.
        EXPECT_EQ(extends(), (std::vector<int>{kExtend24Hours | 3 << 4}));
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(d.m_Transparency.GetScrollPos(), 64);
        // A single step moves by 16 and a page by 32, so two pages take the bar from 64 to 128,
        // which is step 8 and the end of the range.
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(d.m_Transparency.GetScrollPos(), 128);
        EXPECT_EQ(TransparencyStep(d.m_ExtendParameter), 8);
        link.emu->ClearRecords();
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); // at the end: same step, nothing sent
        EXPECT_EQ(d.m_Transparency.GetScrollPos(), 128);
        EXPECT_TRUE(Frames().empty());
        // One page back from 128 gives 96, and 96 / 16 is step 6, sent as a single frame.
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_TRANSPARENCY_TEXT), "96");
        EXPECT_EQ(extends(), (std::vector<int>{kExtend24Hours | 6 << 4}));
        guikit::Click(&d, IDCANCEL);
    });
    // Opens the dialog a second time, now in group mode. The first run was cancelled, so the
    // record still holds step 2, and one single step down gives step 1.
    Run(
        [&](D& d) {
            static_cast<QScrollBar*>(d.GetDlgItem(D::IDC_TRANSPARENCY)->GetWidget())
                ->triggerAction(QAbstractSlider::SliderSingleStepSub);
            EXPECT_EQ(TransparencyStep(d.m_ExtendParameter), 1);
            EXPECT_TRUE(Frames().empty()); // group mode applies on OK only
            guikit::Click(&d, IDCANCEL);
        },
        1);
}

} // namespace
} // namespace clock_dialog::setting_clock_commands_tests
