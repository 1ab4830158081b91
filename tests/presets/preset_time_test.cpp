// The Preset Time dialog against an emulated module: the edits' ranges while typing, and the 24 time
// bytes stored and sent (RUV_ANY type 8) on OK.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "guikit/gui_kit.h"
#include "moduledb/emulated_link.h"
#include "moduledb/tables/globals.h"
#include "presets/preset_time.h"

namespace preset_time_tests {

namespace {

using Bytes = std::vector<uint8_t>;
// Link.Start, the module table and the dialog all take this slot number, so the record the dialog
// edits and the emulated module that gets the frame belong together.
constexpr int kLink = 5;
constexpr int kId = 3;

// The emulated link is shared by the whole suite, while the module table is cleared and filled
// again for each test, so edits stored by one test do not reach the next.
class PresetTime : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { link.Start(kLink); }
    static void TearDownTestSuite() { link.Stop(); }

    void SetUp() override {
        ClearModuleTable();
        link.Module(kId, 15);
        tmodule& m = G_Module[kLink][kId];
        m.I_Style = 15;
        BYTE* t = Times();
        // All 24 values differ, so a byte stored or shown in the wrong place is noticed. Row 3,
        // for example, starts at i = 6 and holds 2, 17, 18.
        for (int i = 0; i < 24; ++i)
            t[i] = static_cast<BYTE>(i % 3 == 0 ? i / 3 : 10 + i); // row r: r hours, then 10+i
    }
    void TearDown() override { ClearModuleTable(); }

    // Treats the preset time rows as one flat run of bytes in the order hour, minute, second.
    // Indexing up to 23 relies on eight consecutive rows of three bytes without padding.
    static BYTE* Times() { return &G_Module[kLink][kId].B_KeypadPresetTimes[0].hour; }
    static QLineEdit* Line(CDialog& d, int id) {
        return qobject_cast<QLineEdit*>(d.GetDlgItem(id)->GetWidget());
    }

    // Types into an edit key by key, after clearing it.
    static void Type(CDialog& d, int id, const char* keys) {
        // The cast gives null when the control is not a line edit, so the id must be one of the 24
        // time edits.
        QLineEdit* e = Line(d, id);
        e->setFocus();
        e->clear();
        // Key events reach the edit one character at a time, as from a user, so the range check
        // sees the intermediate texts too: "75" is "7" first and passes the limit with its second
        // key.
        QTest::keyClicks(e, keys);
    }

    // The dialog is built after SetUp has filled the record, and the returned value is the button
    // code that closed it.
    INT_PTR Run(const std::function<void(CDialog&)>& script) {
        D_PresetTime d(nullptr, kLink, kId, 0);
        return guikit::RunModal(d, script);
    }

    // The payload of every RUV_ANY type 8 the module received.
    static std::vector<Bytes> Sent() {
        std::vector<Bytes> out;
        // A matching frame starts with 0x82 and the type byte 8. The size is tested before those
        // two bytes are read, and they are cut off so that the time bytes alone are compared.
        for (const auto& f : link.emu->Frames())
            if (f.valid && f.data.size() >= 2 && f.data[0] == 0x82 && f.data[1] == 8)
                out.emplace_back(f.data.begin() + 2, f.data.end());
        return out;
    }

    static inline emulated_link::Link link;
};

TEST_F(PresetTime, ShowsTheStoredTimesAndKeepsTypedValuesInTheirColumnsRange) {
    Run([](CDialog& d) {
        EXPECT_EQ(d.GetWindowText(), "Preset Time");
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(d.GetDlgItemText(D_PresetTime::kFirstEdit + i), std::to_string(Times()[i])) << i;
        guikit::SaveScreenshot(&d, "preset_time");

        // Edit ids run row by row with three columns, so the offset is 3 * (row - 1) + column. Row
        // 3 minutes is 3 * 2 + 1 = 7.
        const int minutes = D_PresetTime::kFirstEdit + 3 * 2 + 1; // row 3, minutes
        Type(d, minutes, "75");
        QLineEdit* e = Line(d, minutes);
        EXPECT_EQ(e->text(), "59");
        // With the corrected value fully selected, the next key typed replaces it instead of being
        // added to it.
        EXPECT_EQ(e->selectedText(), "59") << "both characters selected";
        EXPECT_EQ(e->cursorPosition(), 2) << "the caret at the end, in view";

        const int hours = D_PresetTime::kFirstEdit + 3 * 5; // row 6, hours
        Type(d, hours, "24");
        EXPECT_EQ(Line(d, hours)->text(), "23");
        Type(d, hours, "23");
        EXPECT_EQ(Line(d, hours)->text(), "23") << "the limit itself stays";

        // Offset 23, the last of the 24 edits.
        const int seconds = D_PresetTime::kFirstEdit + 3 * 7 + 2;
        Type(d, seconds, "60");
        EXPECT_EQ(Line(d, seconds)->text(), "59");
        // A lone minus sign must survive, since it may be the start of a number. Once a digit
        // follows, -3 is below the range and becomes 0.
        Type(d, seconds, "-");
        EXPECT_EQ(Line(d, seconds)->text(), "-") << "no number yet";
        Type(d, seconds, "-3");
        EXPECT_EQ(Line(d, seconds)->text(), "0");
        // The third key is refused by the length limit, and 12 is within range, so nothing is
        // corrected here.
        Type(d, seconds, "123");
        EXPECT_EQ(Line(d, seconds)->text(), "12") << "two characters at most";
        guikit::SaveScreenshot(&d, "preset_time_limited");
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(PresetTime, OKStoresAndSendsAllEightRowsCancelLeavesTheRecord) {
    // Taken before the dialog runs. It proves that Cancel changes nothing and then serves as the
    // base of the expected record after OK.
    Bytes before(Times(), Times() + 24);
    ASSERT_EQ(Run([](CDialog& d) {
                  Type(d, D_PresetTime::kFirstEdit + 1, "45");
                  Type(d, D_PresetTime::kFirstEdit + 4, "");
                  guikit::Click(&d, IDCANCEL);
              }),
              IDCANCEL);
    EXPECT_EQ(Bytes(Times(), Times() + 24), before);
    EXPECT_TRUE(Sent().empty());

    ASSERT_EQ(Run([](CDialog& d) {
                  Type(d, D_PresetTime::kFirstEdit + 1, "45"); // row 1 minutes
                  Type(d, D_PresetTime::kFirstEdit + 4, "");   // row 2 minutes: empty stores 0
                  Type(d, D_PresetTime::kFirstEdit + 21, "9"); // row 8 hours
                  guikit::Click(&d, IDOK);
              }),
              IDOK);
    Bytes expected = before;
    // Offsets 1, 4 and 21 are the same ones added to kFirstEdit above, because edits and stored
    // bytes share one order.
    expected[1] = 45;
    expected[4] = 0;
    expected[21] = 9;
    EXPECT_EQ(Bytes(Times(), Times() + 24), expected);
    // The frame arrives over the emulated link some time after the dialog has closed, so the test
    // waits for it before reading the records.
    ASSERT_TRUE(link.emu->WaitFrames(1, 2000));
    // Comparing the whole list also proves that a single type 8 frame went out, not one per row.
    EXPECT_EQ(Sent(), std::vector<Bytes>{expected}) << "all 24 bytes in row order, unchanged rows too";
    for (const auto& f : link.emu->Frames()) {
        if (f.valid && f.data.size() >= 2 && f.data[0] == 0x82) {
            EXPECT_EQ(f.id, kId);
        }
    }
}

} // namespace

} // namespace preset_time_tests
