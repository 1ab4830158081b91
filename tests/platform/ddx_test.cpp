// Data exchange: conversions both ways, the standard prompts, the end of an exchange at the first
// failure, and loud failures of control lookups.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "common/comma_locale.h"
#include "guikit/gui_kit.h"
#include "platform/ddx.h"

namespace ddx_tests {

namespace {

// Static 23 sits between radios 22 and 24 to show that it neither ends their group nor counts in
// it; radio 25 carries the group style and starts the next one.
const char* kExchange = R"(
dialog 9201
  size 200 120
  caption "Exchange"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 10 edit "" 7 7 60 12
  control 11 edit "" 7 22 60 12
  control 12 edit "" 7 37 60 12
  control 13 edit "" 7 52 60 12
  control 20 checkbox "Check" 80 7 50 10
  control 21 radio "A" 80 20 30 10 group
  control 22 radio "B" 80 32 30 10
  control 23 static "between" 80 44 30 10
  control 24 radio "C" 80 56 30 10
  control 25 radio "Other" 140 20 30 10 group
  control 30 combo "" 7 70 60 60
  control 31 slider "" 80 70 60 14
  control 32 scrollbar "" 150 40 10 50 vert
  control 1 defbutton "OK" 90 100 50 14 group
  control 2 button "Cancel" 144 100 50 14
end
dialog 9202
  size 200 60
  caption "Code page"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 10 edit "" 7 7 180 12
  control 1 defbutton "OK" 90 40 50 14 group
  control 2 button "Cancel" 144 40 50 14
end
)";

// One exchange routine serves both directions: it fills the controls from the members when the
// dialog starts and the members from the controls on OK. The order of its lines matters, since a
// failure ends the exchange and leaves the later members as they were.
struct Exchange : CDialog {
    Exchange() : CDialog(9201) {}
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 10, text);
        DDX_Text(pDX, 11, number);
        // The check comes right after its own text exchange, so it sees the value just typed and a
        // failure points to that edit.
        DDV_MinMaxInt(pDX, number, -5, 50);
        DDX_Text(pDX, 12, count);
        DDX_Text(pDX, 13, ratio);
        DDV_MinMaxDouble(pDX, ratio, 0.5, 2.5);
        DDX_Check(pDX, 20, check);
        DDX_Radio(pDX, 21, radio);
        DDX_CBIndex(pDX, 30, index);
        // The same combo is exchanged twice, by row and by text, so the starting values must
        // agree: row 1 is "Beta".
        DDX_CBString(pDX, 30, item);
        DDX_Slider(pDX, 31, level);
        DDX_Scroll(pDX, 32, scroll);
    }
    BOOL OnInitDialog() override {
        // Rows and ranges are set before the base call, which loads the members. Row 1, level 12
        // and scroll position 40 need them in place.
        Control<CComboBox>(30)->AddString("Alpha");
        Control<CComboBox>(30)->AddString("Beta");
        Control<CSliderCtrl>(31)->SetRange(0, 20);
        Control<CScrollBar>(32)->SetScrollRange(0, 100);
        return CDialog::OnInitDialog();
    }
    std::string text = "start";
    int number = 7;
    UINT count = 3;
    double ratio = 1.25;
    // The radio value counts radios from 0 within the group: 21 is 0, 22 is 1 and 24 is 2.
    int check = BST_CHECKED, radio = 2, index = 1, level = 12, scroll = 40;
    std::string item = "Beta";
};

// An 8-bit text of the code page in an edit.
struct AnsiExchange : CDialog {
    AnsiExchange() : CDialog(9202) {}
    void DoDataExchange(CDataExchange* pDX) override { DDX_TextAnsi(pDX, 10, text); }
    std::string text;
};

// One double in the edit.
struct NumberExchange : CDialog {
    NumberExchange() : CDialog(9202) {}
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 10, value); }
    double value = 12.5;
};

// The static's initializer runs once per process, so the templates are registered a single time.
// Tests that create these dialogs call this first, because a test may run alone or in another
// order.
void LoadOnce() {
    static const bool loaded = [] {
        std::string error;
        AddDialogTemplates(ParseDialogTemplates(kExchange, &error));
        EXPECT_EQ(error, "");
        return true;
    }();
    (void)loaded;
}

} // namespace

TEST(DataExchange, LoadsTheMembersAndSavesTheEditedControls) {
    LoadOnce();
    Exchange d;
    guikit::DialogAnswers answers;
    // The callback plays the user while the dialog is modal; the members are compared after it has
    // ended, when the exchange has written them back.
    const INT_PTR result = guikit::RunModal(d, [](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(10), "start");
        EXPECT_EQ(dlg.GetDlgItemText(11), "7");
        EXPECT_EQ(dlg.GetDlgItemText(12), "3");
        EXPECT_EQ(dlg.GetDlgItemText(13), "1.25");
        EXPECT_EQ(dlg.IsDlgButtonChecked(20), 1u);
        EXPECT_EQ(dlg.GetCheckedRadioButton(21, 25), 24) << "radio 2 of the group is C";
        EXPECT_EQ(dlg.Control<CComboBox>(30)->GetCurSel(), 1);
        EXPECT_EQ(dlg.Control<CSliderCtrl>(31)->GetPos(), 12);
        EXPECT_EQ(dlg.Control<CScrollBar>(32)->GetScrollPos(), 40);
        guikit::TypeText(&dlg, 10, "typed");
        // Blanks around a number are accepted, and -5 is the lower limit itself, so limits are
        // inclusive.
        guikit::TypeText(&dlg, 11, " -5 ");
        // This is INT_MAX. The next test shows that 4000000000 is refused although a UINT could
        // hold it.
        guikit::TypeText(&dlg, 12, "2147483647");
        guikit::TypeText(&dlg, 13, "2.5");
        guikit::Click(&dlg, 20);
        guikit::Click(&dlg, 22);
        guikit::PickRow(&dlg, 30, 0);
        // Positions set by the program are saved like those set by the user, since the exchange
        // reads the control's state and not its notifications.
        dlg.Control<CSliderCtrl>(31)->SetPos(3);
        dlg.Control<CScrollBar>(32)->SetScrollPos(90);
        guikit::Click(&dlg, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_EQ(d.text, "typed");
    EXPECT_EQ(d.number, -5);
    EXPECT_EQ(d.count, 2147483647u);
    EXPECT_DOUBLE_EQ(d.ratio, 2.5);
    EXPECT_EQ(d.check, BST_UNCHECKED);
    EXPECT_EQ(d.radio, 1);
    EXPECT_EQ(d.index, 0);
    EXPECT_EQ(d.item, "Alpha");
    EXPECT_EQ(d.level, 3);
    EXPECT_EQ(d.scroll, 90);
}

// A text that does not convert, or a value out of its range: the prompt, the focus on the control,
// the rest of the exchange skipped, the dialog open.
TEST(DataExchange, AFailedConversionOrCheckPromptsAndKeepsTheDialogOpen) {
    LoadOnce();
    const struct {
        int control;
        const char* text;
        const char* prompt;
    } cases[] = {
        {11, "12x", "Please enter an integer."},
        {11, "", "Please enter an integer."},
        {11, "99999999999", "Please enter an integer."},
        {11, "51", "Please enter an integer between -5 and 50."},
        {12, "-1", "Please enter a positive integer."},
        {12, "+4", "Please enter a positive integer."},
        {12, "4000000000", "Please enter a positive integer."},
        {13, "one", "Please enter a number."},
        {13, "2.6", "Please enter a number between 0.5 and 2.5."},
    };
    // A new dialog and a new answer list for each case keep the prompt count at one and the
    // members at their defaults.
    for (const auto& c : cases) {
        Exchange d;
        guikit::DialogAnswers answers;
        bool leftOpen = false;
        bool selected = false;
        guikit::RunModal(
            d,
            [&](CDialog& dlg) {
                guikit::TypeText(&dlg, c.control, c.text);
                // The click clears the box on screen; the member staying checked afterwards proves
                // that the save stopped before reaching it.
                guikit::Click(&dlg, 20); // a later exchange that must not happen
                guikit::Click(&dlg, IDOK);
                auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(c.control)->GetWidget());
                // Compared inside the callback, since the edit exists only while the dialog is
                // open.
                selected = edit->selectedText() == edit->text();
            },
            &leftOpen);
        EXPECT_TRUE(leftOpen) << c.text;
        ASSERT_EQ(answers.Asked().size(), 1u) << c.text;
        EXPECT_EQ(answers.Asked()[0].text, c.prompt) << c.text;
        // The flags also carry the button set, so the icon bits are masked out before comparing.
        EXPECT_EQ(answers.Asked()[0].flags & MB_ICONMASK, MB_ICONEXCLAMATION);
        EXPECT_EQ(d.check, BST_CHECKED) << "the exchange ends at the failure: " << c.text;
        EXPECT_TRUE(selected) << "the failing edit's text is selected: " << c.text;
    }
}

// Qt starts the console in the user's locale: a double shows, reads and is checked with its point.
TEST(DataExchange, ADoubleKeepsItsPointUnderACommaLocale) {
    LoadOnce();
    // Declared before the dialogs, so the comma locale is in force from the first load to the last
    // save.
    const CommaDecimalLocale comma;
    ASSERT_TRUE(comma.active()) << CommaDecimalLocale::kName << " is missing: ./quillon test generates it";
    Exchange d;
    guikit::DialogAnswers answers;
    EXPECT_EQ(guikit::RunModal(d,
                               [](CDialog& dlg) {
                                   EXPECT_EQ(dlg.GetDlgItemText(13), "1.25");
                                   guikit::TypeText(&dlg, 13, "0.75");
                                   guikit::Click(&dlg, IDOK);
                               }),
              IDOK);
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_DOUBLE_EQ(d.ratio, 0.75);

    // "0,75" already fails to convert, while "2.6" converts and then fails the range check, whose
    // limits must also be printed with points.
    for (const char* typed : {"0,75", "2.6"}) {
        Exchange again;
        guikit::DialogAnswers prompts;
        bool leftOpen = false;
        guikit::RunModal(
            again,
            [&](CDialog& dlg) {
                guikit::TypeText(&dlg, 13, typed);
                guikit::Click(&dlg, IDOK);
            },
            &leftOpen);
        EXPECT_TRUE(leftOpen) << typed;
        ASSERT_EQ(prompts.Asked().size(), 1u) << typed;
        EXPECT_EQ(prompts.Asked()[0].text, std::string(typed) == "2.6"
                                               ? "Please enter a number between 0.5 and 2.5."
                                               : "Please enter a number.");
    }
}

TEST(DataExchange, DDVChecksOnlyWhileSaving) {
    LoadOnce();
    Exchange d;
    // Loading shows the value without a check, and Cancel ends the dialog without saving, so no
    // prompt appears on either path.
    d.number = 500; // out of range, shown as it is
    guikit::DialogAnswers answers;
    guikit::RunModal(d, [](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(11), "500");
        guikit::Click(&dlg, IDCANCEL);
    });
    EXPECT_TRUE(answers.Asked().empty());
}

// Every byte but the terminator shows as its character in the edit and comes back unchanged, the
// code page's 0x80-0x9F and its five undefined bytes among them; a typed character the code page
// lacks reads '?'.
TEST(DataExchange, AnAnsiTextKeepsItsBytesThroughTheEdit) {
    LoadOnce();
    std::string all;
    // Byte 0 is left out because it would end the text; the other 255 values are all in.
    for (int b = 1; b < 256; ++b)
        all.push_back(char(b));
    const struct {
        std::string ansi;
        QString shown;
        const char* typed; // UTF-8, or null to leave the edit as it is
        std::string saved;
    } cases[] = {
        {"Caf\xE9 \x80", QString::fromUtf16(u"Caf\u00e9 \u20ac"), nullptr, "Caf\xE9 \x80"},
        {"\x81\x8D\x8F\x90\x9D", QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d"), nullptr,
         "\x81\x8D\x8F\x90\x9D"},
        {"\x8A\x9F", QString::fromUtf16(u"\u0160\u0178"), nullptr, "\x8A\x9F"},
        {all, QString(), nullptr, all},
        {"", QString(), "\xC3\xBC \xC4\x80 \xE2\x84\xA2", "\xFC ? \x99"}, // ü, U+0100, trade mark
    };
    for (const auto& c : cases) {
        AnsiExchange d;
        d.text = c.ansi;
        QString shown;
        guikit::RunModal(d, [&](CDialog& dlg) {
            shown = qobject_cast<QLineEdit*>(dlg.GetDlgItem(10)->GetWidget())->text();
            if (c.typed) guikit::TypeText(&dlg, 10, c.typed);
            guikit::Click(&dlg, IDOK);
        });
        // An empty expected text means that only the length is compared, as for the row with every
        // byte.
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown, c.shown) << c.saved;
        }
        EXPECT_EQ(shown.size(), qsizetype(c.ansi.size())) << "one character per byte";
        EXPECT_EQ(d.text, c.saved);
    }
}

// A length check also limits what the edit takes while the dialog shows it; the edit's selection
// puts the caret at its end.
TEST(DataExchange, MaxCharsLimitsTheEditAndTheSelectionCarriesTheCaret) {
    LoadOnce();
    // The override replaces the whole exchange, so just the text and its length check run here.
    struct Limited : Exchange {
        void DoDataExchange(CDataExchange* pDX) override {
            DDX_Text(pDX, 10, text);
            // On loading, this sets the edit's limit to 2 characters; on saving, it checks the
            // text.
            DDV_MaxChars(pDX, text, 2);
        }
    } d;
    d.text = "7";
    guikit::RunModal(d, [](CDialog& dlg) {
        auto* line = qobject_cast<QLineEdit*>(dlg.GetDlgItem(10)->GetWidget());
        ASSERT_NE(line, nullptr);
        line->setFocus();
        // With the caret behind the "7", the key 5 makes "75", which is already two characters, so
        // the 9 is dropped.
        line->setCursorPosition(1);
        QTest::keyClicks(line, "59"); // the second key finds the edit full
        EXPECT_EQ(dlg.GetDlgItemText(10), "75");
        auto* edit = dlg.Control<CEdit>(10);
        // An end of -1 means the end of the text, so the whole of "75" is selected and reads back
        // as 0 to 2.
        edit->SetSel(0, -1);
        int start = -1, end = -1;
        edit->GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 2);
        EXPECT_EQ(line->cursorPosition(), 2);
        // A start of -1 removes the selection, leaving start and end equal.
        edit->SetSel(-1, 0);
        edit->GetSel(start, end);
        EXPECT_EQ(start, end);
        guikit::Click(&dlg, IDOK);
    });
    EXPECT_EQ(d.text, "75");
}

// A control looked up by id that is missing or of another kind ends the program naming both.
TEST(DataExchangeDeathTest, AWrongControlLookupNamesTheTemplateAndTheId) {
    // The threadsafe style starts the test program anew for each death check and runs this test
    // from its top, so the child process loads the templates itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LoadOnce();
    EXPECT_DEATH(
        {
            Exchange d;
            d.Create(9201);
            d.Control<CEdit>(77);
        },
        "dialog template 9201: no control 77");
    EXPECT_DEATH(
        {
            Exchange d;
            d.Create(9201);
            d.Control<CEdit>(30);
        },
        "dialog template 9201: control 30 is a combo, not a CEdit");
    EXPECT_DEATH(
        {
            struct Wrong : Exchange {
                CSliderCtrl m_Slider;
                // The lookup happens in the exchange that runs while the dialog is being created,
                // so Create alone is enough to end the program.
                void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 32, m_Slider); }
            } d;
            d.Create(9201);
        },
        "dialog template 9201: control 32 is a scrollbar, not a CSliderCtrl");
}

// Under a comma-decimal locale a double is written and read with a point, as in the C locale.
TEST(DataExchange, DoublesRoundTripWithAPointUnderACommaLocale) {
    LoadOnce();
    // Kept as a copy, because a later setlocale call may overwrite the text behind the returned
    // pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 (locales, locale-gen)";
    NumberExchange d;
    guikit::DialogAnswers answers;
    std::string shown;
    const INT_PTR result = guikit::RunModal(d, [&](CDialog& dlg) {
        shown = dlg.GetDlgItemText(10);
        guikit::TypeText(&dlg, 10, "12,5");
        // The first OK is refused with a prompt and leaves the dialog open for the second try.
        guikit::Click(&dlg, IDOK);
        EXPECT_TRUE(dlg.IsWindowVisible()) << "a comma is no number";
        guikit::TypeText(&dlg, 10, "0.125");
        guikit::Click(&dlg, IDOK);
    });
    // Restored before the checks below, so a failing ASSERT cannot leave the process in the German
    // locale.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(shown, "12.5");
    EXPECT_EQ(result, IDOK);
    // 0.125 is exact in binary, so plain equality is enough.
    EXPECT_EQ(d.value, 0.125);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Please enter a number.");
}

} // namespace ddx_tests
